import { useRef } from "preact/hooks";
import { api } from "../api";
import { plugins } from "../native";

/** How far the pointer must move from the press before the window is dragged. */
export const DRAG_THRESHOLD_PX = 4;

interface Press {
  x: number;
  y: number;
  dragging: boolean;
}

export interface WindowDragHandlers {
  onPointerDown: (event: PointerEvent) => void;
  onPointerMove: (event: PointerEvent) => void;
  onPointerUp: (event: PointerEvent) => void;
  onPointerCancel: (event: PointerEvent) => void;
}

/**
 * Dragging the pet moves the window (the system takes over once asked);
 * a click that hardly moved opens the main window. Failures are ignored.
 */
export function useWindowDrag(): WindowDragHandlers {
  const press = useRef<Press | null>(null);
  return {
    onPointerDown(event) {
      if (event.button !== 0) return;
      press.current = { x: event.clientX, y: event.clientY, dragging: false };
    },
    onPointerMove(event) {
      const start = press.current;
      if (!start || start.dragging) return;
      if (Math.hypot(event.clientX - start.x, event.clientY - start.y) <= DRAG_THRESHOLD_PX) return;
      start.dragging = true;
      plugins.startDragging().catch(() => {});
    },
    onPointerUp() {
      const start = press.current;
      press.current = null;
      if (start && !start.dragging) api.showMainWindow().catch(() => {});
    },
    onPointerCancel() {
      press.current = null;
    },
  };
}
