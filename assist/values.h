// The five installation values that carry an installation from one handler of
// the wizard to the next. They start empty and live until the program ends.
#ifndef QS_ASSIST_VALUES_H_
#define QS_ASSIST_VALUES_H_

#include "common/text.h"

namespace qs {

struct InstallValues {
  // The folder chosen in the directory list, one trailing "\" removed ("D:" for
  // the root of drive D).
  Text source_folder;
  // "<D>:\Quentaro\<system name>".
  Text target_folder;
  // Columns 1-10 of the record, blanks removed on both sides.
  Text system_name;
  // The customer's company name: from the record, then as typed on page 2.
  Text company_name;
  // The record: unscrambled until the installation rebuilds it, scrambled after.
  Text config_record;
};

}  // namespace qs

#endif  // QS_ASSIST_VALUES_H_
