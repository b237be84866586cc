import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { EditorApp } from '../src/app';

// The page's protocol end to end, outside the web view: messages land in __ovMessages.
type Msg = Record<string, unknown> & { type: string };
const messages = () => ((window as unknown as { __ovMessages: Msg[] }).__ovMessages ??= []);
const last = <T>(xs: T[]): T => xs[xs.length - 1];
const ofType = (type: string) => messages().filter((m) => m.type === type);

let app: EditorApp;

async function ask(name: string, args: Record<string, unknown> = {}): Promise<Msg> {
  const id = Math.floor(Math.random() * 1e9);
  await app.request(id, name, args);
  const r = messages().find((m) => m.type === 'result' && m.id === id);
  if (!r) throw new Error(`no result for ${name}`);
  return r;
}

beforeAll(async () => {
  const root = document.createElement('div');
  document.body.append(root);
  app = new EditorApp(root);
  window.ov = app.api();
  await app.start();
});

afterAll(() => app.destroy());

describe('editor page protocol', () => {
  it('says ready first, then the state and statistics', () => {
    expect(messages()[0]).toEqual({ type: 'ready' });
    expect(ofType('state')[0]).toMatchObject({ bold: false, align: 'left', heading: 0, object: null });
    expect(ofType('stats')[0]).toMatchObject({ words: 0, pages: 1, currentPage: 1 });
  });

  it('setHtml answers null, is not a change, and getHtml gives the document back', async () => {
    expect(await ask('setHtml', { html: '<p>un <em>deux</em></p>' })).toMatchObject({ value: null });
    expect(ofType('dirty')).toHaveLength(0);
    expect((await ask('getHtml')).value).toBe('<p>un <em>deux</em></p>');
    expect((await ask('getText')).value).toBe('un deux');
    expect(last(ofType('stats'))).toMatchObject({ words: 2, chars: 7, paragraphs: 1 });
  });

  it('a command changes the state; the first change says dirty once, markClean re-arms it', async () => {
    await ask('setHtml', { html: '<p>texte</p>' });
    app.editor.commands.selectAll();
    window.ov!.exec('bold', {});
    expect(last(ofType('state'))).toMatchObject({ bold: true, hasSelection: true, canUndo: true });
    window.ov!.exec('italic', {});
    expect(ofType('dirty')).toHaveLength(1);
    window.ov!.exec('markClean', {});
    window.ov!.exec('underline', {});
    expect(ofType('dirty')).toHaveLength(2);
    expect((await ask('getHtml')).value).toBe('<p><strong><em><u>texte</u></em></strong></p>');
  });

  it('a long document is shown from its start at once and the rest follows in parts', async () => {
    const paragraph = (i: number) => `<p>Paragraphe ${i} ${'texte '.repeat(40)}fin.</p>`;
    const html = Array.from({ length: 600 }, (_, i) => paragraph(i)).join('');
    const dirtyBefore = ofType('dirty').length;
    await ask('setHtml', { html });
    // Only the first part is in when setHtml answers.
    const firstPart = app.editor.state.doc.childCount;
    expect(firstPart).toBeGreaterThan(0);
    expect(firstPart).toBeLessThan(600);
    // Typed at the start while the rest comes in: kept, and undone on its own.
    app.editor.commands.setTextSelection(1);
    app.editor.commands.insertContent('Début ');
    const whole = (await ask('getHtml')).value as string;
    expect(app.editor.state.doc.childCount).toBe(600);
    expect(whole.startsWith('<p>Début Paragraphe 0 ')).toBe(true);
    expect(whole).toContain('Paragraphe 599 ');
    expect(whole.match(/<p>/g)).toHaveLength(600);
    expect(ofType('dirty').length).toBe(dirtyBefore + 1);
    window.ov!.exec('undo', {});
    const undone = (await ask('getHtml')).value as string;
    expect(undone).toBe(html);
    // Later parts go through the sanitiser as the first one does.
    await ask('setHtml', {
      html: `${html}<p>fin<a href="javascript:alert(1)" onclick="alert(2)">lien</a></p>`
        + '<script>alert(3)</script><iframe src="https://example.org"></iframe>',
    });
    const cleaned = (await ask('getHtml')).value as string;
    expect(cleaned).toMatch(/<p>fin(<[^>]*>)*lien/);
    expect(cleaned).not.toMatch(/alert|script|iframe|onclick/);
    // A new document stops the old one's load.
    await ask('setHtml', { html });
    await ask('setHtml', { html: '<p>court</p>' });
    expect((await ask('getHtml')).value).toBe('<p>court</p>');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(app.editor.state.doc.childCount).toBe(1);
  });

  it('a new document has no undo history', async () => {
    await ask('setHtml', { html: '<p>a</p>' });
    window.ov!.exec('undo', {});
    expect((await ask('getHtml')).value).toBe('<p>a</p>');
    expect(last(ofType('state'))).toMatchObject({ canUndo: false });
  });

  it('errors come back as result errors, never as exceptions in the host script', async () => {
    expect(await ask('noSuchRequest')).toMatchObject({ error: 'unknown request noSuchRequest' });
    expect(await ask('setHtml', { html: 3 })).toMatchObject({ error: 'argument "html" must be a text' });
    expect(() => window.ov!.exec('noSuchCommand', {})).not.toThrow();
    expect(() => window.ov!.exec('fontSize', { pt: 'x' })).not.toThrow();
    expect(ofType('log').map((m) => m.message)).toEqual(expect.arrayContaining([
      'unknown command noSuchCommand', 'fontSize: argument "pt" must be a number',
    ]));
  });

  it('export HTML and find requests answer through results', async () => {
    await ask('setHtml', { html: '<p>chat chat</p><p style="page-break-before: always">chat</p>' });
    expect((await ask('getExportHtml')).value).toContain('page-break-before: always');
    expect((await ask('find', { query: 'chat', caseSensitive: false, wholeWord: true })).value)
      .toEqual({ count: 3, current: 1 });
    expect((await ask('replaceAll', { query: 'chat', caseSensitive: false, wholeWord: true, replacement: 'chien' })).value)
      .toBe(3);
  });

  it('pasted HTML is read as a loaded document is: sanitised, then in the schema\'s forms', async () => {
    await ask('setHtml', { html: '<p>a</p>' });
    app.editor.commands.setTextSelection(2);
    // The colour of x would survive the schema; the sanitiser drops the style that fetches.
    // (jsdom has no ClipboardEvent.)
    app.editor.view.pasteHTML('<meta charset="utf-8"><p><span style="color: #ff0000;'
      + ' background-image: url(https://t.example/p.gif)">x</span><font color="#0000ff">y</font>'
      + '<img src="https://t.example/p.gif" onerror="z()"></p>', new Event('paste') as ClipboardEvent);
    expect((await ask('getHtml')).value).toMatch(/^<p>ax<span style="color: [^"]+">y<\/span><\/p>$/);
  });

  it('view commands keep the document and report through the state', async () => {
    await ask('setHtml', { html: '<p>a</p>' });
    window.ov!.exec('setDefaultFont', { family: 'Liberation Serif', sizePt: 12 });
    expect(last(ofType('state'))).toMatchObject({ fontFamily: 'Liberation Serif', fontSize: 12 });
    window.ov!.exec('setPage', { widthMm: 210, heightMm: 148, marginTopMm: 20, marginRightMm: 20, marginBottomMm: 20, marginLeftMm: 20 });
    window.ov!.exec('setHeaderFooter', { header: 'H', footer: 'F', pageNumbers: true });
    expect(document.querySelector('.ov-header')!.textContent).toBe('H');
    expect(document.querySelector('.ov-pageno')!.textContent).toBe('1');
    window.ov!.exec('setSpellcheck', { on: true });
    window.ov!.exec('setLanguage', { lang: 'en-GB' });
    expect(app.editor.view.dom.getAttribute('spellcheck')).toBe('true');
    expect(app.editor.view.dom.getAttribute('lang')).toBe('en-GB');
    window.ov!.exec('setZoom', { factor: 9 });
    expect(app.pageView.zoom).toBe(5);
    expect((await ask('getHtml')).value).toBe('<p>a</p>');
  });

  it('a page setup change is undone and redone with the edits around it', async () => {
    const record = (w: number, top: number, header: string) => JSON.stringify({
      page: { widthMm: w, heightMm: 297, marginTopMm: top, marginRightMm: 25, marginBottomMm: 25, marginLeftMm: 25 },
      hf: { header, footer: '', pageNumbers: false },
      setup: { paper: 'a4', marginTopMm: top, header },
    });
    const sheetWidth = () => document.querySelector<HTMLElement>('.ov-desk')!.style.getPropertyValue('--ov-page-w');
    const pages = () => ofType('page').map((m) => JSON.parse(m.setup as string).marginTopMm as number);
    await ask('setHtml', { html: '<p>a</p>' });
    // The setup the document opens with is no step of its history and no change.
    window.ov!.exec('markClean', {});
    const dirtyBefore = ofType('dirty').length;
    window.ov!.exec('pageRecord', { record: record(210, 25, 'Lettre'), undoable: false });
    expect(ofType('dirty')).toHaveLength(dirtyBefore);
    expect(last(ofType('state'))).toMatchObject({ canUndo: false });
    app.editor.commands.setTextSelection(2);
    app.editor.commands.insertContent('b');
    // A change from the program: the view takes it from setPage, the record from pageRecord.
    window.ov!.exec('setPage', { widthMm: 297, heightMm: 210, marginTopMm: 10, marginRightMm: 25, marginBottomMm: 25, marginLeftMm: 25 });
    window.ov!.exec('pageRecord', { record: record(297, 10, 'Paysage'), undoable: true });
    expect(ofType('page')).toHaveLength(0);
    expect(sheetWidth()).toBe(`${297 * 96 / 25.4}px`);

    window.ov!.exec('undo', {});
    expect(pages()).toEqual([25]);
    expect(sheetWidth()).toBe(`${210 * 96 / 25.4}px`);
    expect(document.querySelector('.ov-header')!.textContent).toBe('Lettre');
    expect((await ask('getHtml')).value).toBe('<p>ab</p>');
    window.ov!.exec('undo', {});
    expect((await ask('getHtml')).value).toBe('<p>a</p>');
    expect(pages()).toEqual([25]);
    window.ov!.exec('redo', {});
    window.ov!.exec('redo', {});
    expect(pages()).toEqual([25, 10]);
    expect(sheetWidth()).toBe(`${297 * 96 / 25.4}px`);
    expect(document.querySelector('.ov-header')!.textContent).toBe('Paysage');
    // The record never reaches the document's HTML.
    expect((await ask('getHtml')).value).toBe('<p>ab</p>');
  });
});
