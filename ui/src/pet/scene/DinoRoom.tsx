import oda from "../../../art/oda.svg";

/** The pet's room: floor, the room picture with the armchair at x 174, the lamp's glow and the dark theme's dimming. */
export function DinoRoom({ lampOn }: { lampOn: boolean }) {
  return (
    <g class="room">
      <rect class="floor-fill" x={0} y={300} width={520} height={40} />
      <image href={oda} x={0} y={-9.5} width={520} height={348.9} preserveAspectRatio="none" />
      <g class={lampOn ? "lamp on" : "lamp"}>
        <ellipse class="glow" cx={56} cy={128} rx={74} ry={96} />
      </g>
      <rect class="dim" x={0} y={0} width={520} height={340} />
    </g>
  );
}
