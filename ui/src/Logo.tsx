// Built into WebP by the page build, like every picture under art/.
import logoUrl from "../art/logo.svg";

export interface LogoProps {
  size?: number;
  alt?: string;
}

export function Logo({ size = 32, alt = "" }: LogoProps) {
  return <img class="logo" src={logoUrl} width={size} height={size} alt={alt} draggable={false} />;
}
