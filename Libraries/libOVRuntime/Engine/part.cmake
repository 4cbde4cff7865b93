# The run engine needs nothing beyond what the library already links.
