// A script function that resolves after the page has shown `count` more display frames: each one
// a frame of the game's, once the game runs and for at most 30 display frames, and then the
// display frame that shows it. The page's state() asks for a frame of the game's.
async (count) => {
  const raf = window.frameCount
    ? window.frameCount.request
    : window.requestAnimationFrame.bind(window);
  const displayFrame = () => new Promise((resolve) => raf(resolve));
  const gameFrame = async () => {
    const page = window.krokvall;
    if (!page || !page.ready || page.closed) {
      return;
    }
    const start = page.frames;
    page.state();
    for (let left = 30; left > 0 && page.frames === start; left--) {
      await displayFrame();
    }
  };
  for (let left = count; left > 0; left--) {
    await gameFrame();
    await displayFrame();
  }
};
