"""Starting the built game as a user does, finding its window, and ending it.

Usage: quit_the_game.py PATH_TO_KROKVALL
"""

from support import desktop
from support.desktop import settle
from support.x11 import CLIENT_HEIGHT, CLIENT_WIDTH, TITLE, wait_for


class EndingTheGame(desktop.GameTest):
    def test_the_window_opens_centred_with_its_caption_and_size(self):
        self.assertEqual(self.desktop.windows(TITLE), [self.game.window])
        self.assertEqual(self.game.width, CLIENT_WIDTH)
        self.assertGreater(self.game.height, CLIENT_HEIGHT, "a menu bar above")
        screen_width, screen_height = map(int, self.desktop.xdotool("getdisplaygeometry").split())
        centre_x = self.game.left + self.game.width / 2
        centre_y = self.game.top + self.game.height / 2
        self.assertLessEqual(abs(centre_x - screen_width / 2), 1)
        self.assertLessEqual(abs(centre_y - screen_height / 2), 1)

    def test_avsluta_chosen_with_the_mouse_ends_the_game_with_exit_code_0(self):
        self.game.reader.menu_item("Meny", "Avsluta")
        self.assertEqual(self.game.exit_code(), 0)

    def test_alt_m_then_a_ends_a_running_game_at_once_without_a_question(self):
        # Round the clock asks no questions of its own, so only the game's end could.
        self.game.reader.menu_item("Meny", 'Kör "klockan"')
        reader = self.game.reader
        wait_for(lambda: reader.frame("Träffa") == (True, "1"), '"Träffa" showing 1')
        self.game.click_at(200, 200)  # a dart, so that the game is in the middle of a visit
        wait_for(lambda: reader.frame("Antal kast") == (True, "1"), '"Antal kast" showing 1')
        self.game.focus()
        self.game.keys("alt+m", "a")
        self.assertEqual(self.game.exit_code(timeout=5), 0)

    def test_the_close_request_of_a_window_manager_ends_the_game_with_exit_code_0(self):
        settle()
        self.desktop.send_close_request(self.game.window)
        self.assertEqual(self.game.exit_code(), 0)


if __name__ == "__main__":
    desktop.main()
