import type { Attribute } from '@tiptap/core';

import { WRAP_MODES, type WrapMode } from '../host/protocol';

// The HTML vocabulary of floating objects, shared by every kind: the document service reads and
// writes these attributes when it opens and saves office files.

export { WRAP_MODES, type WrapMode };

export type SharedAttr = 'width' | 'wrap' | 'position' | 'z';

export function isWrapMode(v: unknown): v is WrapMode {
  return typeof v === 'string' && (WRAP_MODES as readonly string[]).includes(v);
}

export function isFloating(wrap: unknown): boolean {
  return typeof wrap === 'string' && wrap !== 'inline';
}

// Offsets are kept to a tenth of a pixel, halves away from zero.
export function roundOffset(v: number): number {
  return Math.sign(v) * Math.round(Math.abs(v) * 10) / 10;
}

// data-ov-x/-y: integer digits without a fraction, else one decimal.
export function formatOffset(v: number): string {
  if (!Number.isFinite(v)) return '0';
  if (Number.isInteger(v)) return String(v);
  const r = roundOffset(v);
  return Number.isInteger(r) ? String(r) : r.toFixed(1);
}

function num(v: string | null, fallback = 0): number {
  const n = v == null ? NaN : parseFloat(v);
  return Number.isFinite(n) ? n : fallback;
}

function parseWidth(el: HTMLElement): string | null {
  const w = el.style.width.trim() || el.getAttribute('width')?.trim() || '';
  if (!w) return null;
  if (/^\d+(\.\d+)?$/.test(w)) return `${w}px`;
  return /^\d+(\.\d+)?(px|%|cm|mm|in|pt)$/.test(w) ? w : null;
}

const SPECS: Record<string, Partial<Attribute>> = {
  width: {
    default: null,
    parseHTML: parseWidth,
    renderHTML: (a) => (a.width ? { style: `width: ${a.width}` } : {}),
  },
  wrap: {
    default: 'inline',
    parseHTML: (el) => {
      const w = el.getAttribute('data-ov-wrap');
      return isWrapMode(w) ? w : 'inline';
    },
    renderHTML: (a) => (isFloating(a.wrap) ? { 'data-ov-wrap': a.wrap } : {}),
  },
  x: {
    default: 0,
    parseHTML: (el) => num(el.getAttribute('data-ov-x')),
    renderHTML: (a) => (isFloating(a.wrap) ? { 'data-ov-x': formatOffset(a.x) } : {}),
  },
  y: {
    default: 0,
    parseHTML: (el) => num(el.getAttribute('data-ov-y')),
    renderHTML: (a) => (isFloating(a.wrap) ? { 'data-ov-y': formatOffset(a.y) } : {}),
  },
  z: {
    default: 0,
    parseHTML: (el) => Math.trunc(num(el.getAttribute('data-ov-z'))),
    renderHTML: (a) => {
      if (!isFloating(a.wrap)) return {};
      const free = a.wrap === 'front' || a.wrap === 'behind';
      // Placed from where the object stands in the text (its anchor), without a positioned
      // paragraph around it.
      const style = free
        ? `margin-left: ${formatOffset(a.x)}px; margin-top: ${formatOffset(a.y)}px; z-index: ${
          a.wrap === 'behind' ? -1 : Math.max(1, a.z)}`
        : undefined;
      return style ? { 'data-ov-z': String(a.z), style } : { 'data-ov-z': String(a.z) };
    },
  },
};

// The node attributes of the shared ones a kind has, in the order their HTML is written.
export function objectAttributes(shared: readonly SharedAttr[]): Record<string, Partial<Attribute>> {
  const names: string[] = [];
  if (shared.includes('width')) names.push('width');
  if (shared.includes('wrap')) names.push('wrap');
  if (shared.includes('position')) names.push('x', 'y');
  if (shared.includes('z')) names.push('z');
  return Object.fromEntries(names.map((n) => [n, SPECS[n]]));
}
