import { mergeAttributes } from '@tiptap/core';
import Image from '@tiptap/extension-image';

import { imageSize } from './imagesize';

export const WRAP_MODES = ['inline', 'squareLeft', 'squareRight', 'front', 'behind'] as const;
export type WrapMode = (typeof WRAP_MODES)[number];

export function isWrapMode(v: unknown): v is WrapMode {
  return typeof v === 'string' && (WRAP_MODES as readonly string[]).includes(v);
}

// data-ov-x/-y: integer digits without a fraction, else one decimal.
export function formatOffset(v: number): string {
  if (!Number.isFinite(v)) return '0';
  if (Number.isInteger(v)) return String(v);
  const r = Math.sign(v) * Math.round(Math.abs(v) * 10) / 10;
  return Number.isInteger(r) ? String(r) : r.toFixed(1);
}

function num(v: string | null, fallback = 0): number {
  const n = v == null ? NaN : parseFloat(v);
  return Number.isFinite(n) ? n : fallback;
}

// Only pictures the page can show without the network: embedded data or its own files.
export function isSafeImageSrc(src: string | null | undefined): boolean {
  if (!src) return false;
  const s = src.trim().toLowerCase();
  if (s.startsWith('data:')) return /^data:image\/(png|jpe?g|gif|bmp|webp|svg\+xml)[;,]/.test(s);
  return s.startsWith('blob:') || !/^[a-z][a-z0-9+.-]*:/.test(s) || s.startsWith('orvel:');
}

function parseWidth(el: HTMLElement): string | null {
  const w = el.style.width.trim() || el.getAttribute('width')?.trim() || '';
  if (!w) return null;
  if (/^\d+(\.\d+)?$/.test(w)) return `${w}px`;
  return /^\d+(\.\d+)?(px|%|cm|mm|in|pt)$/.test(w) ? w : null;
}

// Pictures are characters of the text (inline) that may float or be placed freely; the wrap
// attributes are the vocabulary the document service writes when it opens office files.
export const OvImage = Image.extend({
  inline: true,
  group: 'inline',
  draggable: true,

  addAttributes() {
    return {
      src: {
        default: null,
        parseHTML: (el) => {
          const src = el.getAttribute('src');
          return isSafeImageSrc(src) ? src : null;
        },
      },
      alt: { default: null },
      title: { default: null },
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
        renderHTML: (a) => (a.wrap && a.wrap !== 'inline' ? { 'data-ov-wrap': a.wrap } : {}),
      },
      x: {
        default: 0,
        parseHTML: (el) => num(el.getAttribute('data-ov-x')),
        renderHTML: (a) => (a.wrap && a.wrap !== 'inline' ? { 'data-ov-x': formatOffset(a.x) } : {}),
      },
      y: {
        default: 0,
        parseHTML: (el) => num(el.getAttribute('data-ov-y')),
        renderHTML: (a) => (a.wrap && a.wrap !== 'inline' ? { 'data-ov-y': formatOffset(a.y) } : {}),
      },
      z: {
        default: 0,
        parseHTML: (el) => Math.trunc(num(el.getAttribute('data-ov-z'))),
        renderHTML: (a) => {
          if (!a.wrap || a.wrap === 'inline') return {};
          const free = a.wrap === 'front' || a.wrap === 'behind';
          // Placed from where the picture stands in the text (its anchor), without a positioned
          // paragraph around it.
          const style = free
            ? `margin-left: ${formatOffset(a.x)}px; margin-top: ${formatOffset(a.y)}px; z-index: ${
              a.wrap === 'behind' ? -1 : Math.max(1, a.z)}`
            : undefined;
          return style ? { 'data-ov-z': String(a.z), style } : { 'data-ov-z': String(a.z) };
        },
      },
    };
  },

  // A plain DOM picture that knows its proportions before it is decoded.
  addNodeView() {
    return ({ HTMLAttributes }) => {
      const img = document.createElement('img');
      const attrs = mergeAttributes(this.options.HTMLAttributes, HTMLAttributes);
      for (const [k, v] of Object.entries(attrs)) {
        if (v !== null && v !== undefined) img.setAttribute(k, String(v));
      }
      const size = typeof attrs.src === 'string' ? imageSize(attrs.src) : null;
      if (size) {
        img.style.aspectRatio = `${size.width} / ${size.height}`;
        if (!img.style.width) img.style.width = `${size.width}px`;
      }
      img.draggable = true;
      return { dom: img };
    };
  },

  parseHTML() {
    return [{
      tag: 'img[src]',
      getAttrs: (el) => (isSafeImageSrc((el as HTMLElement).getAttribute('src')) ? null : false),
    }];
  },
});
