import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

import { protocolDocument } from './src/host/protocol';

declare const process: { env: Record<string, string | undefined> };

// protocol.json beside index.html: the commands and requests the page understands, for the
// program's own checks of what it sends.
function protocolJson(): Plugin {
  return {
    name: 'ov-protocol-json',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'protocol.json', source: protocolDocument() });
    },
  };
}

// The page is served from the program's own folder: relative addresses, fixed file names,
// everything bundled, nothing fetched at run time. The fonts beside it are built by another
// target, so the output folder is never emptied.
export default defineConfig({
  base: './',
  plugins: [protocolJson()],
  build: {
    target: 'chrome102',
    outDir: process.env.ORVEL_EDITOR_OUT || 'dist',
    emptyOutDir: false,
    assetsDir: 'assets',
    modulePreload: false,
    cssCodeSplit: false,
    sourcemap: false,
    chunkSizeWarningLimit: 2048,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/editor.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  css: { devSourcemap: false },
  test: {
    environment: 'jsdom',
    include: ['test/**/*.test.ts'],
  },
});
