#!/bin/sh
# The login shell of "prisoner" on the simulated TV: records each remote command, then runs it.
echo "$*" >> "@STATE@/commands.log"
exec /bin/sh "$@"
