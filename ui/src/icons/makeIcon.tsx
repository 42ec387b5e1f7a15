import type { FunctionComponent } from "preact";

export interface IconProps {
  /** Width and height in pixels. */
  size: number;
  class?: string;
}

export type Icon = FunctionComponent<IconProps>;

// Turns one icon file of the icon set into an inline drawing that takes the
// text colour. Each icon module is imported on its own, so only the icons the
// page uses end up in the bundle.
export function makeIcon(svg: string): Icon {
  const viewBox = /viewBox="([^"]*)"/.exec(svg)?.[1] ?? "0 0 256 256";
  const body = svg.replace(/^[\s\S]*?<svg[^>]*>/, "").replace(/<\/svg>\s*$/, "");
  const markup = { __html: body };
  return ({ size, class: className }: IconProps) => (
    <svg
      class={className ? `icon ${className}` : "icon"}
      width={size}
      height={size}
      viewBox={viewBox}
      fill="currentColor"
      aria-hidden="true"
      focusable="false"
      dangerouslySetInnerHTML={markup}
    />
  );
}
