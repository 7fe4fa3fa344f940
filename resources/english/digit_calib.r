# The digitiser calibration's alert: three device points on one line give no transform.

resource 'STR#' (174, "Digitizer calibration") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"The three calibration points lie on one line on the tablet: the calibration is unchanged. Digitize three points that form a triangle."
	}
};
