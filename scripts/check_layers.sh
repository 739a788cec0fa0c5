#!/usr/bin/env bash
# Fails when an include runs against the layers: the core (app/, platform/posix/) includes no Qt
# header and nothing of ui/ or platform/qt/; the model includes nothing above it; the link layer
# includes nothing of the application; page framework < widgets < pages.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
check() { # description, folders…, -- pattern
    local what=$1; shift
    local dirs=()
    while [ "$1" != "--" ]; do dirs+=("$1"); shift; done
    shift
    local hits
    hits=$(grep -rnE --include='*.h' --include='*.cpp' "$1" "${dirs[@]}" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "layering: $what" >&2
        echo "$hits" >&2
        status=1
    fi
}
core=(app/base app/model app/protocol platform/posix)
check "Qt in the core" "${core[@]}" app/*.h app/*.cpp app/tool -- '#include <Q'
check "the core includes the UI or the Qt host" "${core[@]}" app/*.h app/*.cpp app/tool -- '#include "(ui|platform/qt|app/console)/'
check "posix and base include what is above them" platform/posix app/base -- '#include "app/(model|protocol|console|tool)/|#include "app/[a-z_]+\.h"'
check "the model includes what is above it" app/model -- '#include "app/(protocol|console|tool)/|#include "app/[a-z_]+\.h"'
check "the link layer includes the application" app/protocol -- '#include "app/(console|tool)/|#include "app/[a-z_]+\.h"'
check "the page framework includes widgets or pages" ui/framework -- '#include "ui/(widgets|pages)/'
check "widgets include pages" ui/widgets -- '#include "ui/pages/'
check "the UI includes the program's wiring" ui platform/qt -- '#include "app/console/'
[ $status -eq 0 ] && echo "layering: ok"
exit $status
