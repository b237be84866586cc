// Every command and request the page understands, with the members of its argument record.
// Plain data without any DOM or editor import: the build writes it out as protocol.json for the
// program's own checks, and the registry reads each record through it before a handler runs.
//
// Member types: "text"; "number" (a finite number, clamped into min..max when given); "boolean";
// "colour" (#RGB, #RRGGBB or #RRGGBBAA, or null for none; a missing member means null);
// "oneOf" (one of the listed texts). An optional member may be missing or null. "nullable" lets a
// required member be null.

export type ArgDecl =
  | { readonly type: 'text'; readonly optional?: true; readonly nullable?: true }
  | { readonly type: 'number'; readonly optional?: true; readonly min?: number; readonly max?: number }
  | { readonly type: 'boolean'; readonly optional?: true }
  | { readonly type: 'colour' }
  | { readonly type: 'oneOf'; readonly values: readonly string[]; readonly optional?: true };

export type ArgsDecl = Readonly<Record<string, ArgDecl>>;

const text = { type: 'text' } as const;
const bool = { type: 'boolean' } as const;
const colour = { type: 'colour' } as const;
const num = { type: 'number' } as const;

function range(min: number, max: number) {
  return { type: 'number', min, max } as const;
}

function oneOf<const V extends readonly string[]>(values: V) {
  return { type: 'oneOf', values } as const;
}

function optional<const D extends ArgDecl>(d: D): D & { readonly optional: true } {
  return { ...d, optional: true };
}

export const WRAP_MODES = ['inline', 'squareLeft', 'squareRight', 'front', 'behind'] as const;
export type WrapMode = (typeof WRAP_MODES)[number];

export const CASE_MODES = ['sentence', 'lower', 'upper', 'title'] as const;
export type CaseMode = (typeof CASE_MODES)[number];

const none = {} as const;
const on = { on: bool } as const;
const colourValue = { value: colour } as const;
const findOptions = { query: text, caseSensitive: optional(bool), wholeWord: optional(bool) } as const;

export const PROTOCOL = {
  commands: {
    // Character formatting
    bold: none,
    italic: none,
    underline: none,
    strike: none,
    subscript: none,
    superscript: none,
    // null or "" goes back to the default font.
    fontFamily: { value: { type: 'text', nullable: true } },
    fontSize: { pt: range(1, 1638) },
    color: colourValue,
    highlight: colourValue,
    clearFormat: none,
    changeCase: { mode: oneOf(CASE_MODES) },
    // Paragraphs
    bulletList: none,
    orderedList: none,
    indent: none,
    outdent: none,
    lineHeight: { value: range(0.5, 10) },
    align: { value: oneOf(['left', 'center', 'right', 'justify']) },
    paragraphBorder: on,
    paragraphShading: colourValue,
    heading: { level: range(0, 3) },
    // Editing
    undo: none,
    redo: none,
    copy: none,
    cut: none,
    paste: none,
    deleteSelection: none,
    insertText: { text },
    insertLink: { href: text, text: optional(text) },
    removeLink: none,
    insertPageBreak: none,
    insertHorizontalRule: none,
    // Tables
    insertTable: { rows: range(1, 200), cols: range(1, 63) },
    addRowBefore: none,
    addRowAfter: none,
    addColumnBefore: none,
    addColumnAfter: none,
    deleteRow: none,
    deleteColumn: none,
    deleteTable: none,
    mergeCells: none,
    splitCell: none,
    toggleHeaderRow: none,
    cellColor: colourValue,
    tableBorders: on,
    // Pictures
    insertImage: { src: text },
    replaceImage: { src: text },
    // The selected object, of any kind
    imageWidth: { percent: range(1, 100) },
    imageWidthCm: { cm: num },
    imageAlign: { value: oneOf(['left', 'center', 'right']) },
    objectWrap: { mode: oneOf(WRAP_MODES) },
    objectOrder: { op: oneOf(['forward', 'toFront', 'backward', 'toBack']) },
    // Offsets of a floating object from its anchor, in CSS px at zoom 1.
    objectPosition: { x: num, y: num },
    // Find
    findClear: none,
    // The view and the program's settings
    setPage: {
      widthMm: optional(num), heightMm: optional(num), marginTopMm: optional(num),
      marginRightMm: optional(num), marginBottomMm: optional(num), marginLeftMm: optional(num),
    },
    setHeaderFooter: { header: optional(text), footer: optional(text), pageNumbers: optional(bool) },
    // The page setup as one opaque record kept in the document, so that undo and redo bring it
    // back: {"page": setPage's args, "hf": setHeaderFooter's, "setup": the program's own}.
    pageRecord: { record: text, undoable: bool },
    setLanguage: { lang: text },
    setTheme: { dark: bool },
    setRuler: on,
    setGrid: on,
    setZoom: { factor: range(0.25, 5) },
    setSpellcheck: on,
    setDefaultFont: { family: text, sizePt: range(1, 400) },
    setReadingMode: on,
    markClean: none,
    focus: none,
  },
  requests: {
    getHtml: none,
    // The HTML with pictures by reference; "generation" changes when the program dropped them.
    getSnapshotHtml: { generation: num },
    getExportHtml: none,
    getText: none,
    // "htmlRef" names a text the program set aside, for large documents.
    setHtml: { html: optional(text), htmlRef: optional(num) },
    find: findOptions,
    findNext: findOptions,
    findPrevious: findOptions,
    replace: { ...findOptions, replacement: text },
    replaceAll: { ...findOptions, replacement: text },
    // For benchmarks and tests only.
    perfProbe: {
      action: oneOf(['typing', 'layoutInfo']),
      where: optional(oneOf(['end', 'middle', 'caret'])),
      keys: optional(range(1, 5000)),
      at: optional(oneOf(['afterPaint', 'frameStart'])),
      // Ballast that makes the record large, to time a big message's way there and back.
      pad: optional(text),
    },
  },
} as const satisfies { commands: Record<string, ArgsDecl>; requests: Record<string, ArgsDecl> };

export type CommandName = keyof typeof PROTOCOL.commands;
export type RequestName = keyof typeof PROTOCOL.requests;

type BaseValue<D> = D extends { type: 'text' } ? string
  : D extends { type: 'number' } ? number
  : D extends { type: 'boolean' } ? boolean
  : D extends { type: 'colour' } ? string | null
  : D extends { type: 'oneOf'; values: readonly (infer V)[] } ? V
  : never;

export type ArgValue<D> = D extends { nullable: true } ? BaseValue<D> | null : BaseValue<D>;

type OptionalKeys<A> = { [K in keyof A]: A[K] extends { optional: true } ? K : never }[keyof A];

// The record a handler receives once its members have been read through the declaration.
export type ArgsOf<A> = {
  readonly [K in Exclude<keyof A, OptionalKeys<A>>]: ArgValue<A[K]>;
} & {
  readonly [K in OptionalKeys<A>]?: ArgValue<A[K]>;
};

export type CommandArgs<N extends CommandName> = ArgsOf<(typeof PROTOCOL.commands)[N]>;
export type RequestArgs<N extends RequestName> = ArgsOf<(typeof PROTOCOL.requests)[N]>;

// protocol.json: {"commands": {name: {"args": {member: declaration}}}, "requests": {...}}.
export function protocolDocument(): string {
  const table = (t: Record<string, ArgsDecl>) =>
    Object.fromEntries(Object.entries(t).map(([name, args]) => [name, { args }]));
  return `${JSON.stringify({
    commands: table(PROTOCOL.commands), requests: table(PROTOCOL.requests),
  }, null, 2)}\n`;
}
