import { useEffect, useState } from "preact/hooks";
import { currentDinoHue, onDinoHue } from "./hue";

// The skin pictures of every figure in the document are turned through this
// one filter (the style sheet points `.dino .skin` at it): the web engine
// does not apply the hue-rotate() filter function to SVG content, so the turn
// is an SVG filter whose matrix follows the hue that applyDinoHue last set.
// The page entry mounts it once; the figures stay plain drawings.
export function DinoHueFilter() {
  const [degrees, setDegrees] = useState(currentDinoHue);
  useEffect(() => {
    setDegrees(currentDinoHue());
    return onDinoHue(setDegrees);
  }, []);
  return (
    <svg class="page-defs" width="0" height="0" aria-hidden="true" focusable="false">
      <filter id="dino-hue" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">
        <feColorMatrix type="hueRotate" values={String(degrees)} />
      </filter>
    </svg>
  );
}
