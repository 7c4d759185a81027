// The dispatcher of the game's reports: each part of a report goes to the part of the page that
// shows it; a display frame's answer, a report or only when to wake, is shown and painted.

export function reportDispatcher({
  board,
  painter,
  groupBoxes,
  speedBar,
  menus,
  messageBox,
  announcer,
  loop,
  ended,
}) {
  return {
    // What the game answered a display frame: its report, or, when nothing changed, only when to
    // wake (a number). Shown and painted; when to wake.
    frame(answer) {
      let wakeAt = answer;
      if (typeof answer !== "number") {
        this.show(answer);
        wakeAt = answer.wakeAt;
      }
      painter.paintIfDue();
      return wakeAt;
    },
    show(report) {
      if (report.client) {
        painter.setSize(report.client);
      }
      // What a screen reader calls the board and how it tells of its keys.
      if (report.gameArea) {
        board.setAttribute("aria-label", report.gameArea.name);
        board.setAttribute("aria-description", report.gameArea.description);
      }
      if (report.systemColors) {
        const style = document.documentElement.style;
        style.setProperty("--button-face", report.systemColors.buttonFace);
        style.setProperty("--button-shadow", report.systemColors.buttonShadow);
      }
      if (report.caption !== undefined) {
        document.title = report.caption;
        painter.setBackColor(report.backColor);
      }
      if (report.board) {
        painter.setBoard(report.board);
      }
      if (report.inverted) {
        painter.setInverted(report.inverted);
      }
      if (report.overlay) {
        painter.setOverlay(report.overlay);
      }
      if (report.groupBoxes) {
        groupBoxes.apply(report.groupBoxes);
      }
      if (report.scrollBar) {
        speedBar.apply(report.scrollBar);
      }
      if (report.menus) {
        menus.apply(report.menus);
      }
      // Heard before the box that a throw may bring.
      if (report.outcomes) {
        report.outcomes.forEach((outcome) => announcer.say(outcome));
      }
      if (report.message) {
        menus.close();
        messageBox.show(report.message);
      }
      if (report.closed) {
        loop.stop();
        menus.close();
        ended();
      }
    },
  };
}
