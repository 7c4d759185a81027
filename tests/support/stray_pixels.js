// A script function that paints everything on the page's canvas afresh and resolves to how many
// canvas pixels that changed, and the first of them as [x, y]: a marker or a line that the
// page's paints of what changed left behind. The three asks go to the painter at once, so that no
// paint comes between them.
async () => {
  const page = window.krokvall;
  const [shown, , fresh] = await Promise.all([page.pixels(), page.repaint(), page.pixels()]);
  const before = shown.data;
  const after = fresh.data;
  let stray = 0;
  let first = null;
  for (let i = 0; i < before.length; i += 4) {
    if (
      before[i] !== after[i] ||
      before[i + 1] !== after[i + 1] ||
      before[i + 2] !== after[i + 2]
    ) {
      if (stray++ === 0) {
        first = [(i / 4) % fresh.width, Math.floor(i / 4 / fresh.width)];
      }
    }
  }
  return [stray, first];
};
