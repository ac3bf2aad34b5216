// Boost.Process v2 is used header-only; these out-of-line parts must be compiled exactly once.
#include <boost/process/v2/impl/environment.ipp>
