// Pictures drawn as SVG under ui/art/ and served as WebP (see art/webp-plugin.ts).
declare module "*.svg?webp" {
  const url: string;
  export default url;
}
