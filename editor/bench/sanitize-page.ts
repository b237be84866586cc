// The same in the web engine: bundled with esbuild and opened by bench/sanitize-page.qml.
import { timeSanitizer } from './largedoc';

setTimeout(() => {
  console.log(`RESULT ${timeSanitizer(1_500_000, 9)}`);
}, 0);
