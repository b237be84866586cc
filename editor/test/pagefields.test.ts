import { describe, expect, it } from 'vitest';

import { PageView, withPageFields } from '../src/view/pageview';

describe('page fields in headers and footers', () => {
  it('show the sheet number and the sheet count', () => {
    const cases: Array<[string, number, number, string]> = [
      ['Page {PAGE} of {NUMPAGES}', 2, 7, 'Page 2 of 7'],
      ['{PAGE}/{NUMPAGES} — {PAGE}', 3, 3, '3/3 — 3'],
      ['Rapport {annuel}', 1, 1, 'Rapport {annuel}'],
      ['', 1, 1, ''],
    ];
    for (const [text, page, pages, shown] of cases) expect(withPageFields(text, page, pages)).toBe(shown);
  });

  it('follow the page count on every sheet', () => {
    const root = document.createElement('div');
    document.body.append(root);
    const view = new PageView(root);
    view.setHeaderFooter({ header: 'En-tête', footer: 'Page {PAGE} sur {NUMPAGES}', pageNumbers: false });
    view.setPageCount(2);
    const footers = () => Array.from(root.querySelectorAll('.ov-footer'), (f) => f.textContent);
    expect(footers()).toEqual(['Page 1 sur 2', 'Page 2 sur 2']);
    view.setPageCount(3);
    expect(footers()).toEqual(['Page 1 sur 3', 'Page 2 sur 3', 'Page 3 sur 3']);
    view.setPageCount(1);
    expect(footers()).toEqual(['Page 1 sur 1']);
    expect(root.querySelector('.ov-header')!.textContent).toBe('En-tête');
    root.remove();
  });
});
