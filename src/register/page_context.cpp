#include "register/page_context.h"

#include <QWidget>

#include "platform/dialogs.h"
#include "register/lock_wait_window.h"
#include "register/record_form.h"
#include "register/register_window.h"
#include "register/form_error_window.h"
#include "register/busy_guard.h"
#include "register/busy_window.h"
#include "register/window_notices.h"
#include "platform/text_codec.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/storage_texts.h"

PageContext::PageContext(AppState& state, platform::Dialogs& dialogs, SchoolNames& schools, QWidget& window)
    : m_state(state)
    , m_dialogs(dialogs)
    , m_schools(schools)
    , m_window(window)
    , m_notices(std::make_unique<WindowNotices>(dialogs))
    , m_lockWait(std::make_unique<LockWaitWindow>(&window))
{
}

PageContext::~PageContext() = default;

void PageContext::setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy)
{
    m_formErrors = &formErrors;
    m_busy = &busy;
}

baza::StorageNotices& PageContext::notices()
{
    return *m_notices;
}

baza::StoreContext PageContext::store()
{
    baza::StoreContext context{m_state.databasePath(), *m_notices, m_faults};
    context.wait = m_lockWait.get();
    return context;
}

baza::SchoolLoad PageContext::readSchoolList()
{
    const std::string path = m_state.schoolListPath();
    if (!baza::pathExists(path)) {
        m_schools.setNames({});
        return {};
    }
    // The busy window is gone before a note of the read is shown.
    const baza::SchoolLoad load = baza::warningsAfterClose(*m_notices, [&](baza::StorageNotices& kept) {
        BusyGuard busy(*this);
        return baza::loadSchools(path, kept, m_faults);
    });
    QStringList names;
    for (const std::string& name : load.names)
        names.append(platform::fromStored(name));
    m_schools.setNames(names);
    m_schools.setUnread(load.busy);
    return load;
}

const QStringList& PageContext::schoolNames()
{
    if (m_schools.isUnread())
        readSchoolList();
    return m_schools.names();
}

void PageContext::showBusy()
{
    if (m_busy)
        m_busy->showBusy();
}

void PageContext::hideBusy()
{
    if (m_busy)
        m_busy->hideBusy();
}

void PageContext::addFormError(const QString& line)
{
    if (m_formErrors)
        m_formErrors->addFormError(line);
}

void PageContext::showFormErrors(QWidget* focusAfter)
{
    if (m_formErrors)
        m_formErrors->showFormErrors(focusAfter);
}

void PageContext::endProgram()
{
    if (auto* form = qobject_cast<RegisterWindow*>(&m_window))
        form->endWithoutQuestion();
    else
        m_window.close();
}

bool PageContext::reportFailedChecks(RecordForm& form)
{
    form.settleDates();
    const QStringList failed = form.failedChecks(m_state);
    if (failed.isEmpty())
        return false;
    for (const QString& line : failed)
        addFormError(line);
    showFormErrors(form.firstFailed(m_state));
    return true;
}

bool PageContext::refusedAsReadOnly()
{
    if (!m_state.readOnly)
        return false;
    m_dialogs.warning(storage_texts::readOnly());
    return true;
}

bool PageContext::refusedChangeInReadOnlyFolder()
{
    if (!m_state.folderReadOnly)
        return false;
    m_dialogs.warning(QStringLiteral("Folder bazy jest tylko do odczytu, więc zmiany wniosku nie można w nim zapisać "
                                     "(zmiana potrzebuje tam pliku dziennika). Nowe wnioski można dodawać."));
    return true;
}
