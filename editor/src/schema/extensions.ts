import type { AnyExtension } from '@tiptap/core';
import Highlight from '@tiptap/extension-highlight';
import Subscript from '@tiptap/extension-subscript';
import Superscript from '@tiptap/extension-superscript';
import TextAlign from '@tiptap/extension-text-align';
import { Color, FontFamily, FontSize, TextStyle } from '@tiptap/extension-text-style';
import StarterKit from '@tiptap/starter-kit';

import { OvImage } from '../objects/image';
import { BlockAttributes } from './blockattrs';
import { HexColor } from './color';
import { OvTable, OvTableCell, OvTableHeader, TableRow } from './tables';

export const SAFE_LINK = /^(https?:|mailto:|#)/i;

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
    TextStyle,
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
  ];
}
