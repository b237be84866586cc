import { Extension } from '@tiptap/core';

// Colours as the program writes them (#RRGGBB, upper case), whatever form the style text used:
// browsers hand back rgb(...) for a colour that was written in hex.
export function toHexColor(value: string | null | undefined): string | null {
  if (!value) return null;
  const v = value.trim();
  let m = /^#([0-9a-f]{6})$/i.exec(v);
  if (m) return `#${m[1].toUpperCase()}`;
  m = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(v);
  if (m) return `#${m[1]}${m[1]}${m[2]}${m[2]}${m[3]}${m[3]}`.toUpperCase();
  m = /^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(v);
  if (m) {
    if (m[4] !== undefined && parseFloat(m[4]) === 0) return null;
    const hex = [m[1], m[2], m[3]].map((c) => Math.min(255, +c).toString(16).padStart(2, '0')).join('');
    return `#${hex.toUpperCase()}`;
  }
  return v;
}

// Replaces the text colour attribute of Tiptap's Color (registered after it, so it wins).
export const HexColor = Extension.create({
  name: 'ovHexColor',
  addGlobalAttributes() {
    return [{
      types: ['textStyle'],
      attributes: {
        color: {
          default: null,
          parseHTML: (el: HTMLElement) => toHexColor(el.style.color),
          renderHTML: (a: Record<string, unknown>) => (a.color ? { style: `color: ${a.color}` } : {}),
        },
      },
    }];
  },
});
