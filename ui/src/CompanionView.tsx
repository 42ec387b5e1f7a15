// The companion window's view; the pet is drawn here once it exists.
export function CompanionView() {
  return <div class="companion" />;
}
