export { OnboardingWizard } from "./onboarding/OnboardingWizard";
