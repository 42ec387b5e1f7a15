// The small things the pet holds while it rests, in rig units. The style
// sheet shows each one only for its action.

export function DinoBook() {
  return (
    <g class="prop book">
      <path class="cover" d="M-40 -62 L0 -53 L40 -62 L40 -36 L0 -27 L-40 -36 Z" />
      <path class="page" d="M-35 -59 L-2 -52 L-2 -32 L-35 -39 Z" />
      <path class="page page-r" d="M2 -52 L35 -59 L35 -39 L2 -32 Z" />
      <path class="page-flip" d="M2 -52 L35 -59 L35 -39 L2 -32 Z" />
      <path class="lines" d="M-29 -51 L-9 -47 M-29 -45 L-9 -41 M9 -47 L29 -51 M9 -41 L29 -45" />
    </g>
  );
}

export function DinoHandProps() {
  return (
    <>
      <g class="prop pencil">
        <path d="M26 -66 L48 -86" />
      </g>
      <g class="prop mug" transform="translate(-42 6)">
        <path class="mug-body" d="M44 -68 h20 v21 a8 8 0 0 1 -8 8 h-4 a8 8 0 0 1 -8 -8 Z" />
        <path class="mug-handle" d="M64 -62 q10 2 6 11 q-2 3 -6 2" />
        <path class="steam" d="M50 -75 q-4 -6 0 -12 M58 -75 q-4 -6 0 -12" />
      </g>
      <g class="prop paper">
        <path class="paper-sheet" d="M-16 -68 L18 -68 L18 -36 L-16 -36 Z" />
        <path class="paper-fold" d="M-16 -68 L18 -36 L-16 -36 Z" />
      </g>
      <g class="prop zzz">
        <text x="56" y="-196">z</text>
        <text x="70" y="-214">z</text>
        <text x="84" y="-234">Z</text>
      </g>
    </>
  );
}
