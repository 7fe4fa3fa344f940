/* a comment line where a header belongs */
resource 'STR ' (1) {
	"x"
};
