# The culture of the interface this language file carries, as plug-ins read it.

resource 'STR ' (0, "Culture") {
	"en-US"
};
