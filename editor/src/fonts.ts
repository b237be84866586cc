// The fonts shipped in fonts/ beside the page, registered under their family names and under
// the names of the metric-compatible fonts they replace; loaded only when text uses them.

export interface Face {
  family: string;
  file: string;
  weight?: string;
  style?: string;
}

const FACES: Face[] = [
  { family: 'Carlito', file: 'Carlito-Regular.ttf' },
  { family: 'Carlito', file: 'Carlito-Bold.ttf', weight: '700' },
  { family: 'Carlito', file: 'Carlito-Italic.ttf', style: 'italic' },
  { family: 'Carlito', file: 'Carlito-BoldItalic.ttf', weight: '700', style: 'italic' },
  { family: 'Liberation Sans', file: 'LiberationSans-Regular.ttf' },
  { family: 'Liberation Sans', file: 'LiberationSans-Bold.ttf', weight: '700' },
  { family: 'Liberation Sans', file: 'LiberationSans-Italic.ttf', style: 'italic' },
  { family: 'Liberation Sans', file: 'LiberationSans-BoldItalic.ttf', weight: '700', style: 'italic' },
  { family: 'Liberation Serif', file: 'LiberationSerif-Regular.ttf' },
  { family: 'Liberation Serif', file: 'LiberationSerif-Bold.ttf', weight: '700' },
  { family: 'Liberation Serif', file: 'LiberationSerif-Italic.ttf', style: 'italic' },
  { family: 'Liberation Serif', file: 'LiberationSerif-BoldItalic.ttf', weight: '700', style: 'italic' },
  { family: 'Dancing Script', file: 'DancingScript-Regular.ttf' },
  { family: 'Dancing Script', file: 'DancingScript-Bold.ttf', weight: '700' },
  { family: 'Caveat', file: 'Caveat-latin-400.ttf' },
  { family: 'Caveat', file: 'Caveat-latin-700.ttf', weight: '700' },
  { family: 'Great Vibes', file: 'GreatVibes-latin-400.ttf' },
  { family: 'Pacifico', file: 'Pacifico-latin-400.ttf' },
  { family: 'Satisfy', file: 'Satisfy-latin-400.ttf' },
];

const ALIASES: Record<string, string> = {
  Calibri: 'Carlito',
  Arial: 'Liberation Sans',
  'Times New Roman': 'Liberation Serif',
};

// local() matches an installed font by its full name, and the bare family name is the full name
// of the regular face only: a bold or italic rule must name its own face ("Carlito Bold"), or
// an installed family draws its bold and italic text with the regular face.
export function localName(family: string, f: Face): string {
  const bold = (f.weight ?? '400') === '700';
  const italic = f.style === 'italic';
  if (!bold && !italic) return family;
  return [family, bold ? 'Bold' : '', italic ? 'Italic' : ''].filter(Boolean).join(' ');
}

export function fontFaceCss(base = 'fonts/'): string {
  const rules: string[] = [];
  const add = (family: string, f: Face) => rules.push(
    `@font-face { font-family: '${family}'; `
    + `src: local('${localName(family, f)}'), url('${base}${f.file}') format('truetype'); `
    + `font-weight: ${f.weight ?? '400'}; font-style: ${f.style ?? 'normal'}; font-display: swap; }`);
  for (const f of FACES) add(f.family, f);
  for (const [alias, target] of Object.entries(ALIASES)) {
    for (const f of FACES.filter((x) => x.family === target)) add(alias, f);
  }
  return rules.join('\n');
}

export function installFonts(): void {
  const style = document.createElement('style');
  style.textContent = fontFaceCss();
  document.head.append(style);
  // The default family's four faces load now, so the first document is laid out with them
  // instead of being laid out again when bold or italic text first shows.
  const faces = ['11pt Carlito', 'bold 11pt Carlito', 'italic 11pt Carlito', 'italic bold 11pt Carlito'];
  for (const face of faces) {
    void document.fonts?.load(face).catch(() => undefined);
  }
}
