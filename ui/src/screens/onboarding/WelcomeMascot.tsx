import { Logo } from "../../Logo";

// Stands beside the welcome text. The mascot picture is not drawn yet, so
// the logo takes its place in the same frame.
export function WelcomeMascot() {
  return (
    <div class="wiz-mascot" aria-hidden="true">
      <Logo size={190} />
    </div>
  );
}
