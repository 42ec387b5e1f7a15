import { useEffect, useState } from "preact/hooks";
import { currentDinoHue, onDinoHue } from "./hue";

// The skin pictures are turned through this filter (the style sheet points
// `.dino .skin` at it): the web engine does not apply the hue-rotate()
// filter function to SVG content, so the turn is an SVG filter whose matrix
// follows the hue that applyDinoHue last set.
export function DinoHueFilter() {
  const [degrees, setDegrees] = useState(currentDinoHue);
  useEffect(() => {
    setDegrees(currentDinoHue());
    return onDinoHue(setDegrees);
  }, []);
  return (
    <filter id="dino-hue" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">
      <feColorMatrix type="hueRotate" values={String(degrees)} />
    </filter>
  );
}
