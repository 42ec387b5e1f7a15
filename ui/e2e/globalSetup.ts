import { builtPage } from "./pageServer";

// Builds the page once for every test file (unless VX_PAGE_DIST names the
// program build's own copy); the test workers inherit the folder's name.
export default async function setup(): Promise<() => void> {
  if (process.env.VX_PAGE_DIST) return () => {};
  const page = await builtPage();
  process.env.VX_PAGE_DIST = page.dir;
  return () => {
    delete process.env.VX_PAGE_DIST;
    page.dispose();
  };
}
