/*
 * Turns each storage note into its wording and shows it as a warning.
 */
#include "register/window_notices.h"

#include "platform/dialogs.h"
#include "session/storage_texts.h"

void WindowNotices::note(const baza::Note& note)
{
    m_dialogs.warning(storage_texts::wording(note));
}
