import mascotUrl from "../../../art/maskot.svg";

/** The mascot beside the welcome text; decoration only. */
export function WelcomeMascot() {
  return <img class="wiz-mascot" src={mascotUrl} width={190} height={238} alt="" draggable={false} />;
}
