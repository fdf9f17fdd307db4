// The control behaviours the pages rely on, built once over Qt's widgets, one per file.
#pragma once

#include "platform/choice_box.h"
#include "platform/date_picker.h"
#include "platform/edit_box.h"
#include "platform/memo_box.h"
#include "platform/page_control.h"
#include "platform/path_label.h"
#include "platform/report_model.h"
#include "platform/report_view.h"
#include "platform/stored_text_validator.h"
#include "platform/typing_completer.h"
