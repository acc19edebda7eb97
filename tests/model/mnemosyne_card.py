"""The back of a card as Mnemosyne shows it once it has imported an Anki
package: run with the system's Python, which has Debian's mnemosyne, as

    mnemosyne_card.py PACKAGE.apkg DATA_FOLDER KANJI OUT.json

It imports the package into a new Mnemosyne collection in DATA_FOLDER with
Mnemosyne's own Anki importer, then writes to OUT.json the media folder,
its files, the number of cards, and the HTML of the answer of KANJI's
first card (Mnemosyne's own messages go to standard output)."""

import json
import os
import sys
import types

from mnemosyne.libmnemosyne import Mnemosyne
from mnemosyne.libmnemosyne.ui_components.review_widget import ReviewWidget


class QuietReview(ReviewWidget):
    """No window to draw the review in."""

    def redraw_now(self):
        pass


def main(package, data, kanji, out):
    sys.modules["quiet_review"] = types.ModuleType("quiet_review")
    sys.modules["quiet_review"].QuietReview = QuietReview
    m = Mnemosyne(upload_science_logs=False, interested_in_old_reps=True, asynchronous_database=True)
    m.components.insert(0, ("mnemosyne.libmnemosyne.gui_translators.no_gui_translator", "NoGuiTranslator"))
    m.components.append(("mnemosyne.libmnemosyne.ui_components.main_widget", "MainWidget"))
    for mode in ("ScheduledForgottenNew", "NewOnly", "CramAll", "CramRecent"):
        m.gui_for_component[mode] = [("quiet_review", "QuietReview")]
    m.initialise(os.path.abspath(data), automatic_upgrades=False)
    try:
        importer = next(f for f in m.component_manager.all("file_format") if f.__class__.__name__ == "Anki2")
        importer.do_import(os.path.abspath(package))
        db = m.database()
        answer = None
        for _id, _ in db.cards():
            card = db.card(_id, is_id_internal=True)
            if card.fact.data.get("0") == kanji and card.fact_view.id.endswith(".0"):
                answer = card.answer()
        with open(out, "w", encoding="utf-8") as f:
            json.dump({"media": db.media_dir(), "files": sorted(os.listdir(db.media_dir())),
                       "cards": db.card_count(), "answer": answer}, f, ensure_ascii=False)
        return 0 if answer else 1
    finally:
        m.finalise()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
