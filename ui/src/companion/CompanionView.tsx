import { useEffect, useLayoutEffect } from "preact/hooks";
import { CompanionArt } from "./CompanionArt";
import { usePetState } from "./usePetState";
import { useWindowDrag } from "./useWindowDrag";
import { applyDinoHue } from "../pet/hue";
import { useDocumentHidden } from "../pet/scene/useDocumentHidden";

/**
 * The companion window's whole page: only the pet, over a see-through
 * background. Dragging it moves the window; a click opens the main window.
 */
export function CompanionView() {
  const { pet, cheer } = usePetState();
  const hidden = useDocumentHidden();
  const drag = useWindowDrag();

  // Before the first paint, so the window never shows an opaque page.
  useLayoutEffect(() => {
    document.documentElement.classList.add("companion");
  }, []);

  const color = pet?.pet.color;
  useEffect(() => {
    if (color !== undefined) applyDinoHue(color);
  }, [color]);

  return pet ? <CompanionArt pet={pet} cheer={cheer} paused={hidden} drag={drag} /> : null;
}
