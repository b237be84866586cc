import { describe, expect, it } from 'vitest';

import { imageSize } from '../src/schema/imagesize';

// Only the headers matter: the size is read before the picture is decoded.
const url = (mime: string, bytes: number[]) =>
  `data:${mime};base64,${btoa(String.fromCharCode(...bytes, ...new Array(40).fill(0)))}`;
const be32 = (v: number) => [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];

const PNG = url('image/png', [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13,
  0x49, 0x48, 0x44, 0x52, ...be32(1600), ...be32(900)]);
const GIF = url('image/gif', [0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x40, 0x01, 0xc8, 0x00]);
const BMP = url('image/bmp', [0x42, 0x4d, ...new Array(16).fill(0), 0x20, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff]);
// SOI, an APP0 segment of 16 bytes, then SOF0 with height 480 and width 640.
const JPEG = url('image/jpeg', [0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, ...new Array(14).fill(0),
  0xff, 0xc0, 0x00, 0x11, 0x08, 0x01, 0xe0, 0x02, 0x80]);

describe('imageSize', () => {
  it.each([
    ['PNG', PNG, { width: 1600, height: 900 }],
    ['GIF', GIF, { width: 320, height: 200 }],
    ['BMP stored bottom-up or top-down', BMP, { width: 32, height: 16 }],
    ['JPEG after an APP0 segment', JPEG, { width: 640, height: 480 }],
    ['not a picture', url('image/png', [1, 2, 3]), null],
    ['not Base64', 'data:image/png;base64,@@@@', null],
    ['not a data URL', 'https://example.org/a.png', null],
  ] as const)('%s', (_name, src, expected) => {
    expect(imageSize(src)).toEqual(expected);
  });
});
