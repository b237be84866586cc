import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table';

import { toHexColor } from './color';
import { backgroundOf } from './officehtml';

// As #RRGGBB whichever form the writer used; "transparent" is no colour.
function cellBackground(el: HTMLElement): string | null {
  const own = el.getAttribute('data-ov-bg');
  if (own) return own;
  const bgcolor = toHexColor(el.getAttribute('bgcolor'));
  return backgroundOf(el.getAttribute('style'))
    ?? (bgcolor && /^#[0-9A-F]{6}$/.test(bgcolor) ? bgcolor : null);
}

const cellAttrs = {
  background: {
    default: null,
    parseHTML: cellBackground,
    renderHTML: (a: Record<string, unknown>) =>
      a.background
        ? { 'data-ov-bg': String(a.background), style: `background-color: ${a.background}` }
        : {},
  },
};

export const OvTableCell = TableCell.extend({
  addAttributes() {
    return { ...this.parent?.(), ...cellAttrs };
  },
});

export const OvTableHeader = TableHeader.extend({
  addAttributes() {
    return { ...this.parent?.(), ...cellAttrs };
  },
});

// "No borders" is a property of the whole table, kept as one marker attribute.
export const OvTable = Table.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      borders: {
        default: true,
        parseHTML: (el: HTMLElement) => el.getAttribute('data-ov-borders') !== 'none',
        renderHTML: (a: Record<string, unknown>) =>
          a.borders === false ? { 'data-ov-borders': 'none' } : {},
      },
    };
  },
}).configure({ resizable: false, HTMLAttributes: {} });

export { TableRow };
