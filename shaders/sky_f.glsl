uniform sampler2D tex;

in vec3 f_direction;

out vec4 color;

const float pi = 3.1415926535;

// The picture goes five times around the horizon and once over three tens of degrees up.
void main()
{
	vec3 d = normalize(f_direction);
	float azimuth = atan(d.y, d.x);
	float elevation = asin(clamp(d.z, -1.0, 1.0));
	vec2 uv = vec2(azimuth * 5.0 / (2.0 * pi), 1.0 - elevation * 6.0 / pi);
	color = vec4(texture(tex, uv).rgb, 1.0);
}
