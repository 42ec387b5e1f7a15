import { backItems } from "./items/backItems";
import { bodyItems } from "./items/bodyItems";
import { faceItems } from "./items/faceItems";
import { headItems } from "./items/headItems";
import { neckItems } from "./items/neckItems";
import { partImages } from "./parts";

// The layers in which the pet figure draws its worn items. An id that is not
// in the wardrobe draws nothing.

type ItemId = string | undefined;

function lookup<T>(table: Record<string, T>, id: ItemId): T | undefined {
  return id !== undefined && Object.prototype.hasOwnProperty.call(table, id) ? table[id] : undefined;
}

/** Face item, then head item, in head space: a hat covers glasses. */
export function HeadItems({ face, head }: { face?: ItemId; head?: ItemId }) {
  const Face = lookup(faceItems, face);
  const Head = lookup(headItems, head);
  return (
    <g class="wear wear-head">
      {Face && <Face />}
      {Head && <Head />}
    </g>
  );
}

/** The neck item, in body space, over the lower edge of the head. */
export function NeckItem({ id }: { id?: ItemId }) {
  const Item = lookup(neckItems, id);
  return <g class="wear wear-neck">{Item && <Item />}</g>;
}

/** The part of the back item behind the arms and the body, in body space. */
export function BackRear({ id }: { id?: ItemId }) {
  const Rear = lookup(backItems, id)?.rear;
  return <g class="wear wear-back">{Rear && <Rear />}</g>;
}

/** Outline of a garment's front down to its hem, in body space. */
export function garmentOutline(hem: number): string {
  return (
    `M398 104 L660 104 L760 150 L760 ${hem - 18} Q540 ${hem + 22} 330 ${hem - 12} L296 ${hem - 40} ` +
    "L300 360 L318 280 L340 232 L362 184 L384 138 Z"
  );
}

/**
 * The body item and the front of the back item, shown only inside the body
 * picture's outline and above the garment's hem. `uid` keeps the mask and
 * clip ids of each figure apart.
 */
export function ClothingLayer({ uid, body, back }: { uid: string; body?: ItemId; back?: ItemId }) {
  const garment = lookup(bodyItems, body);
  const front = lookup(backItems, back)?.front;
  if (!garment && !front) return <g class="wear wear-body" />;
  const hem = (garment ?? front)!.hem;
  const Garment = garment?.draw;
  const Front = front?.draw;
  return (
    <g class="wear wear-body">
      <mask id={`m${uid}`} mask-type="alpha" maskUnits="userSpaceOnUse" x="0" y="0" width="745" height="578">
        <image href={partImages.govde} x="0" y="0" width="745" height="578" preserveAspectRatio="none" />
      </mask>
      <clipPath id={`c${uid}`}>
        <path d={garmentOutline(hem)} />
      </clipPath>
      <g mask={`url(#m${uid})`} clip-path={`url(#c${uid})`}>
        {Garment && <Garment />}
        {Front && <Front />}
      </g>
    </g>
  );
}
