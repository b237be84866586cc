import { describe, expect, it } from 'vitest';

import { fontFaceCss } from '../src/fonts';

// The face each rule asks the system for, by family, weight and style.
function localFaces(css: string): Map<string, string> {
  const out = new Map<string, string>();
  const rule = /font-family: '([^']+)'; src: local\('([^']+)'\)[^}]*font-weight: (\d+); font-style: (\w+)/g;
  for (const m of css.matchAll(rule)) out.set(`${m[1]} ${m[3]} ${m[4]}`, m[2]);
  return out;
}

describe('fontFaceCss', () => {
  const faces = localFaces(fontFaceCss());
  it.each([
    ['Carlito 400 normal', 'Carlito'],
    ['Carlito 700 normal', 'Carlito Bold'],
    ['Carlito 400 italic', 'Carlito Italic'],
    ['Carlito 700 italic', 'Carlito Bold Italic'],
    ['Liberation Serif 700 italic', 'Liberation Serif Bold Italic'],
    // An alias asks for the font it stands for where that one is installed (Windows).
    ['Calibri 700 normal', 'Calibri Bold'],
    ['Arial 400 italic', 'Arial Italic'],
  ])('%s asks for the installed face %j', (face, local) => {
    expect(faces.get(face)).toBe(local);
  });
});
