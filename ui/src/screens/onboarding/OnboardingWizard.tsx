import { useState } from "preact/hooks";
import { api } from "../../api";
import { activeProfileOf, ErrorLine, useCommand } from "../../components";
import { Logo } from "../../Logo";
import type { AppState } from "../../state";
import type { ScreenProps } from "../../ScreenProps";
import { DoneStep } from "./DoneStep";
import { ExtensionStep } from "./ExtensionStep";
import { PresetStep } from "./PresetStep";
import { WelcomeStep } from "./WelcomeStep";
import { WizardNav } from "./WizardNav";
import { WizardProgress } from "./WizardProgress";

/** The numbered steps; a closing step follows them. */
export const wizardStepCount = 4;

/** The first session the closing step offers: a quick one of 25 minutes. */
const firstSession = { pomodoro: false, focusMin: 25, breakMin: 5 } as const;

// The first-run wizard. It keeps only its step and error line: every choice
// is stored the moment it is made and read back from the state. Only the
// closing buttons show refusals; a refused switch simply keeps the stored
// value.
export function OnboardingWizard({ state, setState }: ScreenProps) {
  const [step, setStep] = useState(1);
  const { error, run } = useCommand(setState);
  const settings = state.settings;
  const profile = activeProfileOf(state);

  const store = (command: Promise<AppState>) => {
    command.then(setState, () => {});
  };

  // The flag is stored first; a refused start leaves it stored.
  const finish = (startSession: boolean) =>
    run(
      () => api.setOnboarded(true),
      (onboarded) => {
        if (!startSession) setState(onboarded);
        else void run(() => api.startSession(firstSession.pomodoro, firstSession.focusMin, firstSession.breakMin));
      },
    );

  const content = () => {
    switch (step) {
      case 1:
        return <WelcomeStep language={settings.language} onLanguage={(language) => store(api.setLanguage(language))} />;
      case 2:
        return (
          <PresetStep
            titleKey="wiz.appsTitle"
            bodyKey="wiz.appsBody"
            presets={state.appPresets}
            enabled={profile?.enabledAppPresets ?? []}
            onToggle={(id, value) => store(api.setAppPreset(id, value))}
          />
        );
      case 3:
        return (
          <PresetStep
            titleKey="wiz.sitesTitle"
            bodyKey="wiz.sitesBody"
            presets={state.sitePresets}
            enabled={profile?.enabledSitePresets ?? []}
            onToggle={(id, value) => store(api.setSitePreset(id, value))}
          />
        );
      case 4:
        return <ExtensionStep state={state} />;
      default:
        return (
          <DoneStep
            companionEnabled={settings.companionEnabled}
            onCompanion={(enabled) => store(api.setCompanion(enabled, settings.companionWhen))}
            onFinish={finish}
          />
        );
    }
  };

  const numbered = step <= wizardStepCount;
  return (
    <main class="wizard">
      <div class="wiz-card stack">
        <div class="wiz-brand">
          <Logo size={40} />
          <span>Vornelix</span>
        </div>
        {numbered ? <WizardProgress step={step} total={wizardStepCount} /> : null}
        {content()}
        <ErrorLine text={error} />
        {numbered ? <WizardNav step={step} onBack={() => setStep(step - 1)} onNext={() => setStep(step + 1)} /> : null}
      </div>
    </main>
  );
}
