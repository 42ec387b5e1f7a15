interface PageHeaderProps {
  title: string;
  subtitle?: string;
}

/** A screen's title, with its subtitle when there is one. */
export function PageHeader({ title, subtitle }: PageHeaderProps) {
  return (
    <header class="page-head">
      <h1>{title}</h1>
      {subtitle ? <p class="muted">{subtitle}</p> : null}
    </header>
  );
}
