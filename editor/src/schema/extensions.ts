import { Extension, type AnyExtension } from '@tiptap/core';
import Highlight from '@tiptap/extension-highlight';
import Subscript from '@tiptap/extension-subscript';
import Superscript from '@tiptap/extension-superscript';
import TextAlign from '@tiptap/extension-text-align';
import { Color, FontFamily, FontSize, TextStyle } from '@tiptap/extension-text-style';
import StarterKit from '@tiptap/starter-kit';

import { OvImage } from '../objects/image';
import { BlockAttributes } from './blockattrs';
import { HexColor } from './color';
import { Footnote } from './footnote';
import { OvTable, OvTableCell, OvTableHeader, TableRow } from './tables';

export const SAFE_LINK = /^(https?:|mailto:|#)/i;

const TEXT_STYLE_CSS = /(^|;)\s*(font-family|font-size|color)\s*:/i;

// Only a span that sets one of its properties is a text style: any other styled span (a frame,
// a small-caps run) would give an empty mark that getHtml writes as a bare span and loses.
// Nested spans are merged before parsing (officehtml), so Tiptap's own merge is not needed.
const OvTextStyle = TextStyle.extend({
  parseHTML() {
    return [{
      tag: 'span',
      consuming: false,
      getAttrs: (el: HTMLElement) => (TEXT_STYLE_CSS.test(el.getAttribute('style') ?? '') ? {} : false),
    }];
  },
});

// The document node keeps the page setup's record (never written to HTML), so that a page setup
// change is a step of the undo history like any edit.
export const PageRecord = Extension.create({
  name: 'ovPageRecord',
  addGlobalAttributes() {
    return [{
      types: ['doc'],
      attributes: { ovPage: { default: null, rendered: false, parseHTML: () => null } },
    }];
  },
});

// The document vocabulary, without any view plugin: also used by the tests and by the HTML
// conversions that run without an editor view.
export function documentExtensions(): AnyExtension[] {
  return [
    StarterKit.configure({
      codeBlock: false,
      trailingNode: false,
      link: {
        openOnClick: false,
        autolink: false,
        linkOnPaste: true,
        HTMLAttributes: { target: null, rel: null },
        isAllowedUri: (url: string) => SAFE_LINK.test(url.trim()),
      },
    }),
    PageRecord,
    OvTextStyle,
    FontFamily,
    FontSize,
    Color,
    HexColor,
    Highlight.configure({ multicolor: true }),
    Subscript,
    Superscript,
    TextAlign.configure({
      types: ['heading', 'paragraph'],
      alignments: ['left', 'center', 'right', 'justify'],
    }),
    BlockAttributes,
    OvImage,
    OvTable,
    TableRow,
    OvTableHeader,
    OvTableCell,
    Footnote,
  ];
}
