/** A bar filled to `percent` (0 to 100). */
export function ProgressBar({ percent, label }: { percent: number; label?: string }) {
  return (
    <div class="progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent} aria-label={label}>
      <div style={{ width: `${percent}%` }} />
    </div>
  );
}
