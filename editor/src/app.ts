import { Editor } from '@tiptap/core';
import { DOMParser as PMDOMParser } from '@tiptap/pm/model';
import { EditorState as PMState } from '@tiptap/pm/state';

import './commands/editing';
import {
  ArgumentError, commandHandler, registerCommands, registerRequests, requestHandler, type Args,
} from './commands/registry';
import { editorState, type DefaultFont } from './editorstate';
import { toExportHtml } from './exporthtml';
import { connectHost, log, post, postResult, takePayload } from './host/channel';
import type { Layout } from './layout/paginate';
import { StatsCounter } from './layout/stats';
import { FindHighlight } from './plugins/find';
import { LineSize } from './plugins/linesize';
import { HostEvents, installWindowHandlers } from './plugins/hostevents';
import { PastePictures } from './plugins/pasteimages';
import { Paginator, createPagination } from './plugins/pagination';
import { perfProbe } from './plugins/perfprobe';
import { SnapshotPictures } from './snapshothtml';
import { documentExtensions } from './schema/extensions';
import { plainText } from './schema/footnote';
import { preparedDocument, readableHtml, takeReadablePart } from './schema/officehtml';
import { PageView, clampZoom, normalizePage } from './view/pageview';

export interface OvApi {
  exec(name: string, args?: Args): void;
  request(id: number, name: string, args?: Args): void;
}

const STATS_DELAY_MS = 120;
// Text in the first part of a long document (a few screens), then in each later part.
const FIRST_PART_CHARS = 20_000;
const PART_CHARS = 12_000;
const WHOLE_DOCUMENT_REQUESTS = new Set([
  'getHtml', 'getSnapshotHtml', 'getExportHtml', 'getText', 'find', 'findNext', 'findPrevious',
  'replace', 'replaceAll',
]);

export class EditorApp {
  readonly pageView: PageView;
  readonly paginator: Paginator;
  readonly editor: Editor;
  private font: DefaultFont = { family: 'Carlito', sizePt: 11 };
  private spellcheck = false;
  private lang = 'fr';
  private dirty = false;
  // The page setup record the program set last (see followPageRecord).
  private pageRecord: string | null = null;
  private lastState = '';
  private lastStats = '';
  private statsTimer: number | undefined;
  private statsNow = false;
  private layoutWaiters: Array<() => void> = [];
  // A long document's load going on in parts (see setHtml), and which load is the current one.
  private loading: Promise<void> | null = null;
  private loadGeneration = 0;
  // Nothing but "ready" goes out first: the program learns about the page in that order.
  private started = false;
  private readonly snapshotPictures = new SnapshotPictures();

  constructor(root: HTMLElement) {
    this.pageView = new PageView(root);
    this.paginator = new Paginator({
      geometry: () => this.pageView.geometry(),
      zoom: () => this.pageView.zoom,
      showSpacers: () => !this.pageView.readingMode,
      onLayout: (layout) => this.laidOut(layout),
    });
    this.editor = new Editor({
      element: this.pageView.mount,
      extensions: [
        ...documentExtensions(), createPagination(this.paginator), FindHighlight, HostEvents,
        PastePictures, LineSize,
      ],
      content: '<p></p>',
      editorProps: this.editorProps(),
      enableInputRules: true,
      enablePasteRules: true,
    });
    this.editor.on('transaction', ({ transaction }) => {
      if (transaction.docChanged) this.followPageRecord(transaction.doc.attrs.ovPage);
      if (transaction.docChanged && !transaction.getMeta('ovLoad')) this.markDirty();
      this.postState();
      if (transaction.docChanged) this.scheduleStats();
      else if (transaction.selectionSet) this.postStats();
    });
    this.applyDefaultFont();
    // A face that finishes loading changes line heights; several arrive together at start.
    let fontsTimer: number | undefined;
    document.fonts?.addEventListener?.('loadingdone', () => {
      window.clearTimeout(fontsTimer);
      fontsTimer = window.setTimeout(() => this.paginator.invalidateAll(), 30);
    });
    installWindowHandlers();
    this.installMarginClicks();
    this.registerPageCommands();
  }

  // --- host protocol --------------------------------------------------------------------------

  api(): OvApi {
    return {
      exec: (name, args = {}) => this.exec(name, args ?? {}),
      request: (id, name, args = {}) => void this.request(id, name, args ?? {}),
    };
  }

  exec(name: string, args: Args): void {
    const fn = commandHandler(name);
    if (!fn) {
      log('warn', `unknown command ${name}`);
      return;
    }
    try {
      fn(this.editor, args);
    } catch (e) {
      log(e instanceof ArgumentError ? 'warn' : 'error', `${name}: ${(e as Error).message}`);
    }
  }

  async request(id: number, name: string, args: Args): Promise<void> {
    try {
      const fn = requestHandler(name);
      if (!fn) throw new Error(`unknown request ${name}`);
      // What reads or searches the whole document waits until all of it is in.
      if (WHOLE_DOCUMENT_REQUESTS.has(name)) await this.loaded();
      const value = await fn(this.editor, args);
      postResult(id, value);
    } catch (e) {
      post({ type: 'result', id, error: (e as Error).message || String(e) });
    }
  }

  async start(): Promise<void> {
    await connectHost();
    post({ type: 'ready' });
    this.started = true;
    this.postState();
    this.postStats();
  }

  // --- document -------------------------------------------------------------------------------

  setHtml(html: string): void {
    const generation = ++this.loadGeneration;
    // One parse: the sanitised DOM goes straight to the schema's parser.
    const dom = new DOMParser().parseFromString(html, 'text/html');
    preparedDocument(dom);
    if (!dom.body.firstChild) dom.body.append(dom.createElement('p'));
    const parser = PMDOMParser.fromSchema(this.editor.schema);
    // A long document is shown from its first screens while the rest follows in parts, so that
    // the page takes typing at once: sanitising, parsing and drawing every block first took
    // seconds.
    const doc = parser.parse(takeReadablePart(dom.body, FIRST_PART_CHARS));
    // A new state: the previous document's undo history must not reach into this one.
    const state = PMState.create({ doc, plugins: this.editor.state.plugins });
    this.editor.view.updateState(state);
    this.pageView.scroller.scrollTop = 0;
    this.dirty = false;
    this.statsNow = true;
    this.editor.view.dispatch(this.editor.state.tr.setMeta('ovLoad', true).setMeta('addToHistory', false));
    this.paginator.invalidateAll();
    this.loading = dom.body.firstChild ? this.appendRest(parser, dom.body, generation) : null;
  }

  // The rest of a long document, a part per task: typing and painting come in between. The
  // parts are no change of the user's and no step of the undo history.
  private async appendRest(parser: PMDOMParser, body: HTMLElement, generation: number):
    Promise<void> {
    try {
      while (body.firstChild) {
        await new Promise((resolve) => window.setTimeout(resolve, 0));
        if (generation !== this.loadGeneration) return;
        const slice = parser.parseSlice(takeReadablePart(body, PART_CHARS));
        const end = this.editor.state.doc.content.size;
        this.editor.view.dispatch(this.editor.state.tr.replace(end, end, slice)
          .setMeta('ovLoad', true).setMeta('addToHistory', false));
      }
    } catch (e) {
      // What is in stays editable and readable; waiting requests must not hang on a failed part.
      log('error', `loading the rest of the document: ${(e as Error).message}`);
    } finally {
      if (generation === this.loadGeneration) this.loading = null;
    }
  }

  // Stops pending counts and loads, then the editor: nothing reaches the program afterwards.
  destroy(): void {
    this.started = false;
    this.loadGeneration++;
    if (this.statsTimer !== undefined) window.clearTimeout(this.statsTimer);
    this.statsTimer = undefined;
    this.flushLayoutWaiters();
    this.editor.destroy();
  }

  // Resolves once the whole of the document set last is in the page.
  async loaded(): Promise<void> {
    while (this.loading) await this.loading;
  }

  // Resolves after the next layout (or at once when nothing is pending).
  afterLayout(): Promise<void> {
    return new Promise((resolve) => {
      this.layoutWaiters.push(resolve);
      this.paginator.schedule();
      queueMicrotask(() => {
        if (!this.paginator.run()) this.flushLayoutWaiters();
      });
    });
  }

  private flushLayoutWaiters(): void {
    for (const w of this.layoutWaiters.splice(0)) w();
  }

  // A record other than the one the program set last came back through undo or redo: the
  // sheets take that page setup again and the program is told.
  private followPageRecord(record: unknown): void {
    if (typeof record !== 'string' || record === this.pageRecord) return;
    this.pageRecord = record;
    let parsed: { page?: Args; hf?: Args; setup?: unknown };
    try {
      parsed = JSON.parse(record) as typeof parsed;
    } catch {
      return;
    }
    if (parsed.page) this.exec('setPage', parsed.page);
    if (parsed.hf) this.exec('setHeaderFooter', parsed.hf);
    if (parsed.setup !== undefined) post({ type: 'page', setup: JSON.stringify(parsed.setup) });
  }

  private markDirty(): void {
    if (this.dirty || !this.started) return;
    this.dirty = true;
    post({ type: 'dirty' });
  }

  private laidOut(layout: Layout): void {
    this.pageView.setPageCount(layout.pages);
    if (this.statsNow) {
      this.statsNow = false;
      this.postStats();
    } else if (this.statsTimer === undefined) {
      // A layout without a pending count (a page setup, a font): the page numbers may have moved.
      this.postStats();
    }
    this.flushLayoutWaiters();
  }

  // --- messages -------------------------------------------------------------------------------

  postState(): void {
    if (!this.started) return;
    const s = editorState(this.editor, this.font, this.pageView.zoom);
    const text = JSON.stringify(s);
    if (text === this.lastState) return;
    this.lastState = text;
    post(s);
  }

  private scheduleStats(): void {
    if (this.statsTimer !== undefined) return;
    this.statsTimer = window.setTimeout(() => {
      this.statsTimer = undefined;
      this.postStats();
    }, STATS_DELAY_MS);
  }

  private readonly counter = new StatsCounter();

  currentPage(): number {
    const layout = this.paginator.current();
    if (!layout) return 1;
    const sel = this.editor.state.selection;
    const $head = this.editor.state.doc.resolve(sel.head);
    const child = $head.depth >= 2 ? $head.index(1) : 0;
    return Math.min(layout.pages, this.paginator.pageOfBlock($head.index(0), child) + 1);
  }

  // Counting is cheap: unchanged blocks keep their cached counts.
  postStats(): void {
    if (!this.started) return;
    const layout = this.paginator.current();
    const counts = this.counter.count(this.editor.state.doc);
    const msg = {
      type: 'stats' as const,
      words: counts.words,
      chars: counts.chars,
      charsNoSpaces: counts.charsNoSpaces,
      paragraphs: counts.paragraphs,
      pages: layout?.pages ?? 1,
      currentPage: this.currentPage(),
    };
    const text = JSON.stringify(msg);
    if (text === this.lastStats) return;
    this.lastStats = text;
    post(msg);
  }

  // --- view -----------------------------------------------------------------------------------

  // A click in a sheet's margin or between sheets puts the caret on the nearest line.
  private installMarginClicks(): void {
    this.pageView.scroller.addEventListener('mousedown', (e) => {
      const view = this.editor.view;
      if (e.button !== 0 || view.dom.contains(e.target as Node)) return;
      // Only the sheets: the scroller's own area holds its scroll bars.
      if (!(e.target as HTMLElement).closest?.('.ov-desk')) return;
      const box = view.dom.getBoundingClientRect();
      const left = Math.min(Math.max(e.clientX, box.left + 1), box.right - 1);
      const top = Math.min(Math.max(e.clientY, box.top + 1), box.bottom - 1);
      const hit = view.posAtCoords({ left, top });
      e.preventDefault();
      view.focus();
      if (hit) this.editor.commands.setTextSelection(hit.pos);
    });
  }

  // ProseMirror writes these attributes on every update, so they live in the props.
  private editorProps() {
    return {
      attributes: { spellcheck: this.spellcheck ? 'true' : 'false', lang: this.lang },
      transformPastedHTML: readableHtml,
    };
  }

  private refreshProps(): void {
    this.editor.setOptions({ editorProps: this.editorProps() });
  }

  private applyDefaultFont(): void {
    const s = this.pageView.mount.style;
    s.setProperty('--ov-font-family', `'${this.font.family.replace(/['\\]/g, '')}'`);
    s.setProperty('--ov-font-size', `${this.font.sizePt}pt`);
  }

  private registerPageCommands(): void {
    const pv = this.pageView;
    registerCommands({
      setPage: (_e, a) => {
        pv.setPage(normalizePage(a));
        this.paginator.invalidateAll();
      },
      pageRecord: (_e, a) => {
        this.pageRecord = a.record;
        const tr = this.editor.state.tr.setDocAttribute('ovPage', a.record);
        // The setup a document opens with is where its history starts, not a step of it.
        if (!a.undoable) tr.setMeta('addToHistory', false).setMeta('ovLoad', true);
        this.editor.view.dispatch(tr);
      },
      setHeaderFooter: (_e, a) => pv.setHeaderFooter({
        header: a.header ?? '',
        footer: a.footer ?? '',
        pageNumbers: a.pageNumbers === true,
      }),
      setLanguage: (_e, a) => {
        const lang = a.lang.trim();
        if (!/^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})*$/.test(lang)) throw new ArgumentError('bad language');
        this.lang = lang.replace('_', '-');
        document.documentElement.lang = this.lang;
        this.refreshProps();
      },
      setTheme: (_e, a) => pv.setTheme(a.dark),
      setRuler: (_e, a) => pv.setRuler(a.on),
      setGrid: (_e, a) => pv.setGrid(a.on),
      setZoom: (_e, a) => {
        pv.setZoom(clampZoom(a.factor));
        this.postState();
      },
      setSpellcheck: (_e, a) => {
        this.spellcheck = a.on;
        this.refreshProps();
      },
      setDefaultFont: (_e, a) => {
        const family = a.family.trim();
        if (family) this.font = { family, sizePt: a.sizePt };
        this.applyDefaultFont();
        this.paginator.invalidateAll();
        this.lastState = '';
        this.postState();
      },
      setReadingMode: (_e, a) => {
        pv.setReadingMode(a.on);
        this.paginator.showSpacersChanged();
      },
      markClean: () => {
        this.dirty = false;
      },
      focus: (e) => {
        e.view.focus();
      },
    });
    registerRequests({
      getHtml: (e) => e.getHTML(),
      getSnapshotHtml: (e, a) => {
        // One text, so that a long answer takes the large-text path.
        const parts = this.snapshotPictures.take(e.state.doc.content, e.schema, a.generation);
        return `${JSON.stringify({ pictures: parts.pictures, used: parts.used })}\n${parts.html}`;
      },
      getExportHtml: (e) => toExportHtml(e.getHTML(), {
        fontFamily: this.font.family, fontSizePt: this.font.sizePt,
      }),
      getText: (e) => plainText(e),
      setHtml: async (_e, a) => {
        // A large document comes through the channel rather than inside the request.
        const html = a.htmlRef !== undefined ? await takePayload(a.htmlRef) : a.html;
        if (html === undefined) throw new ArgumentError('argument "html" must be a text');
        this.setHtml(html);
        await this.afterLayout();
        return null;
      },
      perfProbe: (_e, a) => perfProbe(this, a),
    });
  }
}
