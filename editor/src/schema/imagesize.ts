// The pixel size of an embedded picture read from its header, so the page can reserve its room
// before the picture is decoded: pagination then measures the final height at once.

function bytesOf(dataUrl: string, max: number): Uint8Array | null {
  const m = /^data:image\/[a-z+.-]+;base64,/i.exec(dataUrl);
  if (!m) return null;
  // Four Base64 characters carry three bytes.
  const chunk = dataUrl.slice(m[0].length, m[0].length + Math.ceil(max / 3) * 4).replace(/\s+/g, '');
  try {
    const bin = atob(chunk.slice(0, chunk.length - (chunk.length % 4)));
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  } catch {
    return null;
  }
}

export function imageSize(dataUrl: string): { width: number; height: number } | null {
  const b = bytesOf(dataUrl, 65536);
  if (!b || b.length < 24) return null;
  const u16 = (i: number) => (b[i] << 8) | b[i + 1];
  const u32 = (i: number) => ((b[i] << 24) >>> 0) + ((b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);
  let size: { width: number; height: number } | null = null;
  if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) {
    size = { width: u32(16), height: u32(20) };
  } else if (b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46) {
    size = { width: b[6] | (b[7] << 8), height: b[8] | (b[9] << 8) };
  } else if (b[0] === 0x42 && b[1] === 0x4d) {
    const w = b[18] | (b[19] << 8) | (b[20] << 16) | (b[21] << 24);
    const h = b[22] | (b[23] << 8) | (b[24] << 16) | (b[25] << 24);
    size = { width: Math.abs(w), height: Math.abs(h) };
  } else if (b[0] === 0xff && b[1] === 0xd8) {
    // JPEG: walk the segments to the first start-of-frame.
    let i = 2;
    while (i + 9 < b.length) {
      if (b[i] !== 0xff) {
        i++;
        continue;
      }
      const marker = b[i + 1];
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
        size = { width: u16(i + 7), height: u16(i + 5) };
        break;
      }
      if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
        i += 2;
        continue;
      }
      i += 2 + u16(i + 2);
    }
  }
  return size && size.width > 0 && size.height > 0 ? size : null;
}
