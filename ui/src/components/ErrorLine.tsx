/** A screen's error paragraph: the native side's text as it came, or nothing. */
export function ErrorLine({ text }: { text: string }) {
  return text ? (
    <p class="error" role="alert">
      {text}
    </p>
  ) : null;
}
