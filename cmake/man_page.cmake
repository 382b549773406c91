# Makes one man page, OUTPUT, from its source INPUT (docs/man/*.in): the
# version and the date of the build filled in (SOURCE_DATE_EPOCH, when set,
# gives the date, so that a rebuild of the same sources is the same page).
string(TIMESTAMP DIAG_MAN_DATE "%Y-%m-%d" UTC)
set(DIAG_VERSION "${VERSION}")
configure_file(${INPUT} ${OUTPUT} @ONLY)
