import { Extension } from '@tiptap/core';

import { backgroundOf } from './officehtml';

// Paragraph-level formatting stored on the block itself, so that it survives getHtml/setHtml and
// reaches the converter as plain inline CSS.
export const TEXT_BLOCKS = ['paragraph', 'heading'];
export const BREAKABLE_BLOCKS = [
  'paragraph', 'heading', 'table', 'bulletList', 'orderedList', 'blockquote', 'horizontalRule',
];

export const INDENT_STEP_CM = 1.25;
export const MAX_INDENT = 10;

export const PAGE_BREAK_CSS =
  /(^|;)\s*(page-)?break-before\s*:\s*(always|page|left|right)\s*(!important\s*)?(?=;|$)/i;

// Read from the style text itself: the same rule whichever CSS name the writer used.
export function parsePageBreak(el: HTMLElement): boolean {
  return PAGE_BREAK_CSS.test(el.getAttribute('style') ?? '');
}

function parseIndent(el: HTMLElement): number {
  const m = /^([\d.]+)(cm|px|pt|in|mm)$/.exec(el.style.marginLeft.trim());
  if (!m) return 0;
  const v = parseFloat(m[1]);
  const cm = m[2] === 'cm' ? v : m[2] === 'mm' ? v / 10 : m[2] === 'in' ? v * 2.54
    : m[2] === 'pt' ? (v * 2.54) / 72 : (v * 2.54) / 96;
  return Math.max(0, Math.min(MAX_INDENT, Math.round(cm / INDENT_STEP_CM)));
}

function parseLineHeight(el: HTMLElement): number | null {
  const v = el.style.lineHeight.trim();
  if (!v) return null;
  if (/^[\d.]+$/.test(v)) return parseFloat(v);
  const pct = /^([\d.]+)%$/.exec(v);
  return pct ? parseFloat(pct[1]) / 100 : null;
}

export const BlockAttributes = Extension.create({
  name: 'blockAttributes',
  addGlobalAttributes() {
    return [
      {
        types: TEXT_BLOCKS,
        attributes: {
          lineHeight: {
            default: null,
            parseHTML: parseLineHeight,
            renderHTML: (a) => (a.lineHeight ? { style: `line-height: ${a.lineHeight}` } : {}),
          },
          indent: {
            default: 0,
            parseHTML: parseIndent,
            renderHTML: (a) =>
              a.indent ? { style: `margin-left: ${a.indent * INDENT_STEP_CM}cm` } : {},
          },
          border: {
            default: false,
            parseHTML: (el) => el.hasAttribute('data-ov-border'),
            renderHTML: (a) =>
              a.border
                ? { 'data-ov-border': '', style: 'border: 1px solid #000000; padding: 4px 6px' }
                : {},
          },
          shading: {
            default: null,
            // Other writers (the converter among them) give the shading as a background.
            parseHTML: (el) => el.getAttribute('data-ov-shading')
              || backgroundOf(el.getAttribute('style')),
            renderHTML: (a) =>
              a.shading
                ? { 'data-ov-shading': a.shading, style: `background-color: ${a.shading}` }
                : {},
          },
        },
      },
      {
        types: BREAKABLE_BLOCKS,
        attributes: {
          pageBreakBefore: {
            default: false,
            parseHTML: parsePageBreak,
            renderHTML: (a) => (a.pageBreakBefore ? { style: 'page-break-before: always' } : {}),
          },
        },
      },
    ];
  },
});
