// The sanitiser on the body of a 1.5 MB document, in jsdom as the tests run it:
//   npx vite-node bench/sanitize-timing.ts [rounds]
// @ts-expect-error jsdom ships no type declarations (the tests reach it through vitest).
import { JSDOM } from 'jsdom';

declare const process: { argv: string[] };

const dom = new JSDOM('<!DOCTYPE html><body></body>');
Object.assign(globalThis, { window: dom.window, document: dom.window.document, DOMParser: dom.window.DOMParser });
const { timeSanitizer } = await import('./largedoc');

console.log(timeSanitizer(1_500_000, Number(process.argv[2] ?? 7)));
