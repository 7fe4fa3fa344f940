/* Option file: opened read-only whatever its kind tag. */
resource 'TYPE' (0) {
	1
};
