import { PX_PER_MM, type PageGeometry } from '../layout/paginate';

export interface PageArgs {
  widthMm: number;
  heightMm: number;
  marginTopMm: number;
  marginRightMm: number;
  marginBottomMm: number;
  marginLeftMm: number;
}

export interface HeaderFooter {
  header: string;
  footer: string;
  pageNumbers: boolean;
}

export const DEFAULT_PAGE: PageArgs = {
  widthMm: 210, heightMm: 297,
  marginTopMm: 25, marginRightMm: 25, marginBottomMm: 25, marginLeftMm: 25,
};

export const SHEET_GAP_PX = 24;

// Fields a header or footer's text may hold: the sheet's number and the number of sheets.
export const PAGE_FIELD = '{PAGE}';
export const PAGE_COUNT_FIELD = '{NUMPAGES}';

export function withPageFields(text: string, page: number, pages: number): string {
  if (!text.includes('{')) return text;
  return text.split(PAGE_FIELD).join(String(page)).split(PAGE_COUNT_FIELD).join(String(pages));
}
const MIN_TEXT_MM = 10;

// A page that still leaves some room for text: sizes and margins out of range are brought back
// instead of producing a sheet with no text area.
export function normalizePage(a: Partial<Record<keyof PageArgs, unknown>>): PageArgs {
  const n = (v: unknown, d: number, lo: number, hi: number) => {
    const x = typeof v === 'number' && Number.isFinite(v) ? v : d;
    return Math.min(hi, Math.max(lo, x));
  };
  const widthMm = n(a.widthMm, DEFAULT_PAGE.widthMm, 50, 1200);
  const heightMm = n(a.heightMm, DEFAULT_PAGE.heightMm, 50, 1200);
  let marginTopMm = n(a.marginTopMm, 25, 0, heightMm);
  let marginBottomMm = n(a.marginBottomMm, 25, 0, heightMm);
  let marginLeftMm = n(a.marginLeftMm, 25, 0, widthMm);
  let marginRightMm = n(a.marginRightMm, 25, 0, widthMm);
  const fit = (m1: number, m2: number, size: number): [number, number] => {
    const room = size - MIN_TEXT_MM;
    if (m1 + m2 <= room) return [m1, m2];
    const k = room / (m1 + m2);
    return [m1 * k, m2 * k];
  };
  [marginTopMm, marginBottomMm] = fit(marginTopMm, marginBottomMm, heightMm);
  [marginLeftMm, marginRightMm] = fit(marginLeftMm, marginRightMm, widthMm);
  return { widthMm, heightMm, marginTopMm, marginRightMm, marginBottomMm, marginLeftMm };
}

export function geometryOf(p: PageArgs): PageGeometry {
  return {
    pageHeight: p.heightMm * PX_PER_MM,
    marginTop: p.marginTopMm * PX_PER_MM,
    marginBottom: p.marginBottomMm * PX_PER_MM,
    gap: SHEET_GAP_PX,
  };
}

export function clampZoom(f: unknown): number {
  const x = typeof f === 'number' && Number.isFinite(f) ? f : 1;
  return Math.min(5, Math.max(0.25, x));
}

// The desk: white sheets drawn behind the one editable flow, header and footer on each sheet,
// the ruler above, zoom as a scale of the whole desk.
export class PageView {
  readonly scroller: HTMLElement;
  readonly mount: HTMLElement;
  private readonly sizer: HTMLElement;
  private readonly desk: HTMLElement;
  private readonly sheets: HTMLElement;
  private readonly ruler: HTMLElement;
  private page: PageArgs = DEFAULT_PAGE;
  private hf: HeaderFooter = { header: '', footer: '', pageNumbers: false };
  private pageCount = 0;
  zoom = 1;
  readingMode = false;

  constructor(root: HTMLElement) {
    root.innerHTML = '';
    this.ruler = el('div', 'ov-ruler');
    this.scroller = el('div', 'ov-scroller');
    this.sizer = el('div', 'ov-sizer');
    this.desk = el('div', 'ov-desk');
    this.sheets = el('div', 'ov-sheets');
    this.mount = el('div', 'ov-flow');
    this.desk.append(this.sheets, this.mount);
    this.sizer.append(this.desk);
    // The ruler scrolls sideways with the sheets and stays at the top.
    this.scroller.append(this.ruler, this.sizer);
    root.append(this.scroller);
    this.setPage(DEFAULT_PAGE);
    this.setPageCount(1);
  }

  geometry(): PageGeometry {
    return geometryOf(this.page);
  }

  pageArgs(): PageArgs {
    return this.page;
  }

  pitchPx(): number {
    return this.page.heightMm * PX_PER_MM + SHEET_GAP_PX;
  }

  setPage(p: PageArgs): void {
    this.page = p;
    const s = this.desk.style;
    s.setProperty('--ov-page-w', `${p.widthMm * PX_PER_MM}px`);
    s.setProperty('--ov-page-h', `${p.heightMm * PX_PER_MM}px`);
    s.setProperty('--ov-m-top', `${p.marginTopMm * PX_PER_MM}px`);
    s.setProperty('--ov-m-right', `${p.marginRightMm * PX_PER_MM}px`);
    s.setProperty('--ov-m-bottom', `${p.marginBottomMm * PX_PER_MM}px`);
    s.setProperty('--ov-m-left', `${p.marginLeftMm * PX_PER_MM}px`);
    s.setProperty('--ov-gap', `${SHEET_GAP_PX}px`);
    this.drawRuler();
    this.resize();
  }

  setHeaderFooter(hf: HeaderFooter): void {
    this.hf = hf;
    for (let i = 0; i < this.sheets.children.length; i++) {
      this.fillSheet(this.sheets.children[i] as HTMLElement, i);
    }
  }

  setPageCount(n: number): void {
    n = Math.max(1, n);
    // Called after every layout: an unchanged count must not touch the desk's styles.
    if (n === this.pageCount && this.sheets.children.length === n) return;
    const countChanged = n !== this.pageCount;
    this.pageCount = n;
    // Sheets already there show the new count where a header or footer holds it.
    if (countChanged && (this.hf.header + this.hf.footer).includes(PAGE_COUNT_FIELD)) {
      for (let i = 0; i < Math.min(n, this.sheets.children.length); i++) {
        this.fillSheet(this.sheets.children[i] as HTMLElement, i);
      }
    }
    while (this.sheets.children.length < n) {
      const i = this.sheets.children.length;
      const sheet = el('div', 'ov-sheet');
      sheet.append(el('div', 'ov-header'), el('div', 'ov-footer'), el('div', 'ov-pageno'));
      sheet.style.top = `calc(${i} * (var(--ov-page-h) + var(--ov-gap)))`;
      this.fillSheet(sheet, i);
      this.sheets.append(sheet);
    }
    while (this.sheets.children.length > n) this.sheets.lastElementChild!.remove();
    this.resize();
  }

  setZoom(f: number): void {
    this.zoom = clampZoom(f);
    this.desk.style.transform = this.zoom === 1 ? '' : `scale(${this.zoom})`;
    this.drawRuler();
    this.resize();
  }

  setReadingMode(on: boolean): void {
    this.readingMode = on;
    document.body.classList.toggle('ov-reading', on);
    this.resize();
  }

  setRuler(on: boolean): void {
    document.body.classList.toggle('ov-show-ruler', on);
  }

  setGrid(on: boolean): void {
    document.body.classList.toggle('ov-show-grid', on);
  }

  setTheme(dark: boolean): void {
    document.body.classList.toggle('ov-dark', dark);
  }

  // The sheet a point of the flow (in unscaled desk pixels from the first sheet's top) is on.
  pageAtDeskY(y: number): number {
    return Math.max(0, Math.floor(y / this.pitchPx())) + 1;
  }

  // Desk pixels (unscaled) from a viewport coordinate.
  deskYOf(clientY: number): number {
    return (clientY - this.desk.getBoundingClientRect().top) / this.zoom;
  }

  private fillSheet(sheet: HTMLElement, i: number): void {
    const [header, footer, pageNo] = Array.from(sheet.children) as HTMLElement[];
    header.textContent = withPageFields(this.hf.header, i + 1, this.pageCount);
    footer.textContent = withPageFields(this.hf.footer, i + 1, this.pageCount);
    pageNo.textContent = this.hf.pageNumbers ? String(i + 1) : '';
  }

  private resize(): void {
    const w = this.page.widthMm * PX_PER_MM;
    const h = this.readingMode ? null : this.pageCount * this.pitchPx() - SHEET_GAP_PX;
    // The scaled desk takes no layout room of its own; the sizer gives the scroller its extent.
    this.sizer.style.width = `${w * this.zoom}px`;
    this.sizer.style.height = h == null ? '' : `${h * this.zoom}px`;
    this.desk.style.height = h == null ? '' : `${h}px`;
  }

  private drawRuler(): void {
    const p = this.page;
    const cm = 10 * PX_PER_MM * this.zoom;
    this.ruler.style.setProperty('--ov-ruler-w', `${p.widthMm * PX_PER_MM * this.zoom}px`);
    this.ruler.style.setProperty('--ov-ruler-cm', `${cm}px`);
    this.ruler.style.setProperty('--ov-ruler-left', `${p.marginLeftMm * PX_PER_MM * this.zoom}px`);
    this.ruler.style.setProperty('--ov-ruler-right', `${p.marginRightMm * PX_PER_MM * this.zoom}px`);
  }
}

function el(tag: string, cls: string): HTMLElement {
  const e = document.createElement(tag);
  e.className = cls;
  return e;
}
